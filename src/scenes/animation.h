// Pure rules behind the animated scenes: the whole-degree counters and the walking figure's gait.
// No GL here, so every rule can be checked on its own.
#pragma once

// The counter after one step. Counters stand for angles and only grow; where degrees + step, or that
// sum plus headroom, would pass INT_MAX, degrees first drops by a multiple of 360 so the angle holds.
int AdvanceDegrees(int degrees, int step, int headroom = 0);

// The cosine of a gait phase in degrees, formed in double and kept as float.
float GaitCosine(int phase);

// A limb's swing about z in degrees, between +45 (forward) and -45 (backward).
float SwingDegrees(float gait_cosine);

// Whether the knee bends at this phase: while the truncated remainder by 360 is above 180.
bool KneeBends(int phase);

// The knee's bend in degrees about -z: (1 - |c|) * 90 in double, rounded to float once.
float KneeDegrees(float gait_cosine);
