// The README shows the whole text report of scene 6, frame 1, as the real report: it must be exactly
// what tovrel-snap prints for it, and a JSON report made up here must be exactly the document the
// README describes. Catches any change to the report's wording, labels, columns, widths, decimals or
// plurals that the manual does not follow, and JSON keys, orders or number forms changed unseen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "snap/report/report_format.h"
#include "snap_helpers.h"

namespace {

TEST(ReadmeReportTest, TextReportOfSceneSixIsTheToolsOwn) {
    const std::string shown = ReadmeBlockAfter(std::string(TOVREL_SOURCE_DIR) + "/README.md",
                                               "Scene 6, frame 1, the base and the arm:");
    ASSERT_FALSE(shown.empty()) << "no report of scene 6 in the README";
    const SnapResult run = RunSnap({{"6", "--frame", "1", "--explain"}, "", {}});
    EXPECT_EQ(run.ending.status, 0) << run.error;
    EXPECT_EQ(run.out, shown);
}

TEST(ReportJsonTest, MadeUpReportGivesTheDocumentedDocument) {
    FrameReport report;
    report.test_number = 12;
    report.frame = 7;
    SolidReport solid;
    solid.kind = "sphere";
    solid.parameters = {{"size", 1.5}, {"slices", 10.0}, {"stacks", 8.0}};
    solid.depth = 2;
    solid.colour = {1.0f, 0.5f, 0.0f, 1.0f};
    solid.lit = true;
    solid.model = glm::dmat4(1.0);
    solid.model[3] = glm::dvec4(-0.000001, 2.0 / 3.0, 4.25, 1.0);  // A translation; x rounds to -0.
    solid.centre = glm::dvec3(-0.000001, 2.0 / 3.0, 4.25);
    solid.low = glm::dvec3(-1.5, -0.5, 2.75);
    solid.high = glm::dvec3(1.5, 2.5, 5.75);
    solid.screen = ScreenRect{10, 20, 30, 40};
    report.solids.push_back(solid);
    SolidReport hidden = solid;
    hidden.kind = "cube";
    hidden.parameters = {{"size", 2.0}};
    hidden.screen.reset();
    hidden.lit = false;
    report.solids.push_back(hidden);
    report.primitives.push_back({"GL_LINES", 6});
    report.checks.push_back({"swapped once", false, "no glutSwapBuffers: the frame is never shown"});
    const std::string model = "[1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.66667,0.0,0.0,1.0,4.25,0.0,0.0,0.0,1.0]";
    const std::string place = "\"centre\":[0.0,0.66667,4.25],\"bounds\":[[-1.5,-0.5,2.75],[1.5,2.5,5.75]]";
    EXPECT_EQ(ReportJson(report),
              "{\"scene\":12,\"frame\":7,\"camera\":null,\"solids\":["
              "{\"kind\":\"sphere\",\"size\":1.5,\"slices\":10,\"stacks\":8,\"depth\":2,"
              "\"colour\":[1.0,0.5,0.0,1.0],\"lit\":true,\"model\":" +
                  model + "," + place +
                  ",\"screen\":[10,20,30,40],\"chain\":[]},"
                  "{\"kind\":\"cube\",\"size\":2.0,\"depth\":2,\"colour\":[1.0,0.5,0.0,1.0],\"lit\":false,"
                  "\"model\":" +
                  model + "," + place +
                  ",\"screen\":null,\"chain\":[]}],"
                  "\"primitives\":[{\"mode\":\"GL_LINES\",\"vertices\":6}],"
                  "\"checks\":[{\"name\":\"swapped once\",\"ok\":false,\"detail\":\"no glutSwapBuffers: the "
                  "frame is never shown\"}],\"printed\":\"\"}\n");
}

}  // namespace
