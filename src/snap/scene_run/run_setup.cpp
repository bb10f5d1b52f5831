/*
 * Builds a run's parts in stages into optionals, so a part the run does not need stays empty.
 */
#include "snap/scene_run/run_setup.h"

#include <stdexcept>

RunSetup::RunSetup(int test_number, std::optional<ScenePrinting> printing,
                   std::initializer_list<RunFile> files)
    : test_number_(test_number) {
    // Checked first, since files_ is indexed below without a bounds check.
    if (files.size() > kMostFiles) throw std::logic_error("a run writes at most two files");
    if (printing) guard_.emplace(test_number, *printing);
    std::size_t index = 0;
    for (const RunFile& file : files) {
        // The index moves on for an empty path too: with only the second path set, File(0) is null
        // and File(1) is that file.
        std::optional<OutputFile>& made = files_[index++];
        if (file.path.empty()) continue;
        made.emplace(file.path);
        if (!file.beside.empty()) made->RefuseStandardOutputBeside(file.beside);
    }
}

void RunSetup::StartDisplay() {
    if (!display_) display_.emplace();
}

SceneCapture& RunSetup::StartCapture(Drawing drawing, SceneCapture::OnDrawnOver on_drawn_over) {
    StartDisplay();
    capture_.emplace(SceneForNumber(test_number_), drawing);
    capture_->SetOnDrawnOver(on_drawn_over);
    return *capture_;
}

OutputFile* RunSetup::File(std::size_t index) {
    std::optional<OutputFile>& file = files_.at(index);
    return file ? &*file : nullptr;
}
