#!/usr/bin/env bash
# tovrel-grade on a real single-node Slurm cluster of the test's own: munge with its own key and
# socket, slurmctld and slurmd with every file in a temporary folder, all of it in a network namespace
# of its own with one address outside 127/8, stopped by PID at the end. The README's Slurm commands run
# as the README writes them, under /bin/sh, and must give the tables and the class page of one local
# run; an array larger than the class grades nobody more; a job cancelled mid-learner is named by
# --collect, leaves no temporary folder, and its learner is graded by a rerun. Exits 77 (skipped) with
# the reason when Slurm cannot be found or started.
#   slurm_cluster_test.sh TOVREL-GRADE TOVREL-SNAP SOURCE-DIR
set -euo pipefail

grade=$1
snap=$2
source_dir=$3
skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || skip "the cluster's daemons and the grader's learner users need root"
for program in munged mungekey slurmctld slurmd sbatch squeue scancel scontrol ip nsenter; do
    command -v "$program" > /dev/null || skip "no $program: install the Debian packages slurm-wlm and munge"
done
# Learners run as users of their own, who must reach the build and the sources.
for tree in "$(dirname "$grade")" "$source_dir/src"; do
    folder=
    for part in $(realpath "$tree" | tr / ' '); do
        folder=$folder/$part
        [ "$(($(stat -c %a "$folder" | sed 's/^.*\(.\)$/\1/') & 1))" -eq 1 ] ||
            skip "$folder is closed to other users: learners' code cannot reach the build"
    done
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tovrel-slurm.XXXXXX")
namespace=tovrel-slurm-$$
pids=()
in_cluster() { nsenter "--net=/run/netns/$namespace" env "SLURM_CONF=$work/cluster/slurm.conf" "$@"; }
now() { date +%s.%N; }
seconds_since() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.1f", end - start }'; }

stop_cluster() {
    local started
    started=$(now)
    if [ -e "/run/netns/$namespace" ]; then
        in_cluster scancel --full --quiet --user=root 2> /dev/null || true
        for _ in $(seq 100); do
            [ -z "$(in_cluster squeue -h 2> /dev/null)" ] && break
            sleep 0.2
        done
    fi
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2> /dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null || true; done
    ip netns delete "$namespace" 2> /dev/null || true
    echo "cluster stopped in $(seconds_since "$started") s"
    rm -rf "$work"
}
trap stop_cluster EXIT

# ---- The cluster.
started=$(now)
cluster=$work/cluster
mkdir -p "$cluster/state" "$cluster/spool"
ip netns add "$namespace" || skip "cannot make a network namespace"
ip netns exec "$namespace" ip link set lo up
ip netns exec "$namespace" ip link add tovrel0 type veth peer name tovrel1
ip netns exec "$namespace" ip addr add 10.213.0.1/24 dev tovrel0
ip netns exec "$namespace" ip link set tovrel0 up
ip netns exec "$namespace" ip link set tovrel1 up
mungekey --create --keyfile="$cluster/munge.key" > /dev/null
host=$(hostname -s)
cat > "$cluster/slurm.conf" << EOF
ClusterName=tovrel
SlurmctldHost=$host(10.213.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$cluster/munge.socket
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
MailProg=/bin/true
ReturnToService=2
KillWait=10
NodeName=tovrelnode NodeAddr=10.213.0.1 CPUs=2 State=UNKNOWN
PartitionName=grading Nodes=tovrelnode Default=YES MaxTime=INFINITE State=UP
EOF
# nsenter, not ip netns exec, which mounts a /sys of its own without the cgroups slurmd needs.
nsenter "--net=/run/netns/$namespace" munged --foreground --force "--socket=$cluster/munge.socket" \
    "--key-file=$cluster/munge.key" "--log-file=$cluster/munged.log" "--pid-file=$cluster/munged.pid" \
    "--seed-file=$cluster/munged.seed" > "$cluster/munged.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    [ -S "$cluster/munge.socket" ] && break
    sleep 0.1
done
[ -S "$cluster/munge.socket" ] || skip "munged did not start: $(tail -1 "$cluster/munged.out")"
# Started without a function or a subshell between, so that each PID is the daemon's own.
nsenter "--net=/run/netns/$namespace" env "SLURM_CONF=$cluster/slurm.conf" slurmctld -D \
    > "$cluster/slurmctld.out" 2>&1 &
pids+=($!)
nsenter "--net=/run/netns/$namespace" env "SLURM_CONF=$cluster/slurm.conf" slurmd -D -N tovrelnode \
    > "$cluster/slurmd.out" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
    in_cluster sinfo -h -o %T 2> /dev/null | grep -q '^idle' && break
    sleep 0.2
done
in_cluster sinfo -h -o %T 2> /dev/null | grep -q '^idle' ||
    skip "the cluster did not come up within a minute: $(tail -2 "$cluster/slurmd.out" "$cluster/slurmctld.out")"
echo "cluster up in $(seconds_since "$started") s"

# Waits until the cluster runs no job, at most two minutes.
wait_for_jobs() {
    for _ in $(seq 600); do
        [ -z "$(in_cluster squeue -h)" ] && return 0
        sleep 0.2
    done
    fail "jobs still queued after two minutes: $(in_cluster squeue)"
}
exit_code() { in_cluster scontrol show job "$1" | sed -n 's/.*ExitCode=\([0-9:]*\).*/\1/p' | head -1; }

# ---- The class: three learners, a file and two folders, over five frames.
class=$work/class
mkdir -p "$class/submissions/bob" "$class/submissions/carol/src/scenes"
ln -s "$(dirname "$grade")" "$class/build"
scene() {  # scene BODY [PRELUDE]: the project's display.cpp with slot 10 holding BODY alone.
    awk -v body="$1" -v prelude="${2:-}" '
        skipping { if ($0 ~ /^}/) skipping = 0; next }
        /^void Display10\(\) \{/ {
            print prelude; print "void Display10() {"; print body; print "}"
            if ($0 !~ /\}[[:space:]]*$/) skipping = 1
            next
        }
        { print }' "$source_dir/src/scenes/display.cpp"
}
# Scene 6 drawn again by slot 10's own lines (awk turns each \n into a line).
arm_body='static int theta = 0;\nStartStandardFrame();\nDrawBase();\nglPushMatrix();\nglTranslatef(0.0f, 3.0f, 0.0f);\nglRotatef(static_cast<GLfloat>(theta), 0.0f, 1.0f, 0.0f);\nglRotatef(30.0f, 0.0f, 0.0f, 1.0f);\nDrawPillar();\ntheta = AdvanceDegrees(theta, 1);\nglPopMatrix();\nFinishFrame();\nglutPostRedisplay();'
scene "$arm_body" > "$class/submissions/alice.cpp"
scene '' > "$class/submissions/bob/display.cpp"
scene 'Display7();' > "$class/submissions/carol/src/scenes/display.cpp"
"$snap" 6 --explain --frames 1:5 --json > "$class/arm.json"
cd "$class"

# The README's Slurm commands, as written.
commands=$(awk '/^```sh$/ { block = ""; inside = 1; next } /^```$/ { if (inside && block ~ /sbatch/) print block; inside = 0 }
    inside { block = block $0 "\n" }' "$source_dir/README.md")
[ -n "$commands" ] || fail "the README holds no block of sbatch commands"
started=$(now)
jobs=$(in_cluster sh -e -c "$commands")
wait_for_jobs
array_seconds=$(seconds_since "$started")
collect_job=$(echo "$jobs" | tail -1 | cut -d';' -f1)
[ "$(exit_code "$collect_job")" = "0:0" ] ||
    fail "the collecting job ended with $(exit_code "$collect_job"): $(cat collect-*.log)"
grep -q '^3 submissions graded, 1 agree' collect-*.log || fail "collected: $(cat collect-*.log)"
[ "$(cat class.txt)" = "$(printf '%s\n' submissions/*)" ] || fail "class.txt: $(cat class.txt)"
build/tovrel-grade --slot 10 --against arm.json --out local/ submissions/* > /dev/null
# junit.xml's times are each run's own.
untimed() { sed -E 's/ time="[0-9.]+"/ time=""/g' "$1"; }
for table in grades.csv grades.json junit.xml index.html; do
    cmp <(untimed "grades/$table") <(untimed "local/$table") || fail "$table of the array differs from one local run's"
done
echo "README's array and its collecting job: $array_seconds s, the tables of one local run"

# An array larger than the class: the tasks past its end grade nobody and say so.
array=$(in_cluster sbatch --parsable --array=0-5 --output=big-%A-%a.log \
    --wrap 'build/tovrel-grade --slot 10 --against arm.json --out big/ --list class.txt --index "$SLURM_ARRAY_TASK_ID"')
wait_for_jobs
for task in 3 4 5; do
    [ "$(exit_code "${array}_$task")" = "5:0" ] || fail "task $task past the class ended with $(exit_code "${array}_$task")"
    grep -q "^tovrel-grade: --index $task: the class has 3 submissions, numbered from 0: nothing to grade$" \
        "big-$array-$task.log" || fail "task $task said: $(cat "big-$array-$task.log")"
done
[ "$(ls big)" = "$(printf '%s\n' alice bob carol)" ] || fail "the larger array wrote: $(ls big)"
build/tovrel-grade --collect --out big/ --list class.txt > /dev/null || fail "--collect after the larger array"
cmp big/grades.csv local/grades.csv || fail "the larger array's table differs"

# A job cancelled while its learner's scene runs: --collect names the learner, nothing stays in /tmp.
sleeper=sleeper$$
mkdir -p late
scene 'sleep(600);' '#include <unistd.h>' > "late/$sleeper.cpp"
printf '%s\n' "late/$sleeper.cpp" > late.txt
job=$(in_cluster sbatch --parsable --output=late-%j.log \
    --wrap 'build/tovrel-grade --slot 10 --against arm.json --timeout 300 --out stopped/ --list late.txt --index 0')
# The grader's temporary folder, from the command line of the sandbox that runs the learner's scene.
temporary=
for _ in $(seq 600); do
    if [ -e "stopped/$sleeper/run.log" ]; then
        for command_line in $(grep -l -a -s -- "/$sleeper/tovrel-snap" /proc/[0-9]*/cmdline || true); do
            words=$(tr '\0' '\n' < "$command_line" 2> /dev/null) || continue
            [ "$(echo "$words" | sed -n 2p)" = 10 ] || continue  # The run, not the link.
            temporary=$(echo "$words" | sed -n "s|^\(/tmp/tovrel-grade\.[^/]*\)/$sleeper/tovrel-snap$|\1|p" | head -1)
            [ -n "$temporary" ] && break
        done
    fi
    [ -n "$temporary" ] && break
    sleep 0.2
done
[ -d "$temporary" ] || fail "the learner's scene never ran: $(cat late-*.log)"
started=$(now)
in_cluster scancel "$job"
wait_for_jobs
echo "cancelled job ended in $(seconds_since "$started") s, leaving in stopped/$sleeper: $(ls "stopped/$sleeper" | tr '\n' ' ')"
[ ! -e "$temporary" ] || fail "the cancelled job left $temporary: $(ls -a "$temporary")"
status=0
said=$(build/tovrel-grade --collect --out stopped/ --list late.txt 2>&1 > /dev/null) || status=$?
[ "$status" -eq 3 ] || fail "--collect after the cancelled job exited $status: $said"
echo "$said" | grep -q "not graded.*: $sleeper$" || fail "--collect did not name the learner: $said"
grep -q '"status": "stopped"' "stopped/$sleeper/grade.json" || fail "no stopped row: $(cat "stopped/$sleeper/grade.json")"
# A rerun grades them: here with the scene they hand in again.
scene "$arm_body" > "late/$sleeper.cpp"
build/tovrel-grade --slot 10 --against arm.json --out stopped/ --list late.txt --index 0 > /dev/null
build/tovrel-grade --collect --out stopped/ --list late.txt > /dev/null || fail "--collect after the rerun"
echo "PASSED"
