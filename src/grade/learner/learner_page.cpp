#include "grade/learner/learner_page.h"

#include <stdexcept>
#include <utility>

#include "grade/learner/png_reading.h"
#include "snap/comparison/saved_figures.h"
#include "snap/image/gif_writer.h"
#include "snap/image/resample.h"
#include "snap/output/snap_error.h"
#include "snap/page/document.h"
#include "snap/page/page_frame.h"

namespace {

constexpr double kThumbnailScale = 0.2;    // 160 x 120 of a frame of 800 x 600.
constexpr int kThumbnailCentiseconds = 3;  // As tovrel-snap --gif shows a frame.

std::string PictureBytes(const PagePictures& pictures, int frame) {
    return PictureFileBytes(pictures.folder, pictures.inside + "/" + std::to_string(frame) + ".png");
}

// A PNG as a run writes it whole: its signature first and its IEND chunk last. A run stopped while
// it wrote a picture leaves it cut short, and the page would show it broken. Decoding every frame
// would cost more than the frame did.
bool WholePng(const std::string& bytes) {
    static const std::string png_signature = "\x89PNG\r\n\x1a\n";
    static const std::string png_end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return bytes.size() > png_signature.size() + png_end.size() &&
           bytes.compare(0, png_signature.size(), png_signature) == 0 &&
           bytes.compare(bytes.size() - png_end.size(), png_end.size(), png_end) == 0;
}

}  // namespace

LearnerPage BuildLearnerPage(const std::string& figures, const std::vector<int>& frames,
                             const PagePictures& pictures) {
    LearnerPage built;
    std::vector<std::string> pngs;
    for (const int frame : frames) {
        std::string bytes = PictureBytes(pictures, frame);
        if (!WholePng(bytes)) break;
        built.shown.push_back(frame);
        pngs.push_back(std::move(bytes));
    }
    if (built.shown.empty()) return built;
    try {
        const SavedFigures saved(figures);
        const std::size_t held = PageSolidsPerFrame(built.shown.size());
        ReportPageBuilder page(built.shown.size());
        std::size_t index = 0;
        saved.ForEachFrame([&](const FrameReport& report) {
            if (index == built.shown.size() || report.frame != built.shown[index]) return;
            PageFrame frame = PageFrameOf(report, held, index == 0);  // Only the first frame's text is shown.
            frame.png.assign(pngs[index].begin(), pngs[index].end());
            page.Add(frame);
            ++index;
        });
        if (index == built.shown.size()) built.page = page.Page();
    } catch (const SnapError&) {
        // Figures the comparison could not read either: it says so; the page is left out.
    }
    if (built.page.empty()) built.shown.clear();
    return built;
}

bool WriteLearnerThumbnail(const PagePictures& pictures, int frame, const std::string& path) {
    const std::optional<Image> picture = ReadPngBytes(PictureBytes(pictures, frame));
    if (!picture) return false;
    try {
        GifWriter gif(path, kThumbnailCentiseconds);
        gif.AddFrame(Downscale(*picture, kThumbnailScale));
        gif.Finish();
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}
