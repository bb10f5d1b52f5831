// Entry of every GL test binary: one 800 x 600 GLUT window, opened when the tests start (not when
// they are listed) and shown before the first test runs.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "view.h"

namespace {

bool exposed = false;

void MarkExposed() { exposed = true; }

class GlWindowEnvironment : public testing::Environment {
public:
    void SetUp() override {
        int argc = 1;
        char program[] = "tovrel_gl_test";
        char* argv[] = {program, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowSize(kWindowWidth, kWindowHeight);
        glutInitWindowPosition(100, 100);
        glutCreateWindow("Tovrel test window");
        glutDisplayFunc(MarkExposed);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!exposed && std::chrono::steady_clock::now() < deadline) {
            glutMainLoopEvent();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(exposed) << "the test window was never exposed";
        ASSERT_EQ(glutGet(GLUT_WINDOW_WIDTH), kWindowWidth);
        ASSERT_EQ(glutGet(GLUT_WINDOW_HEIGHT), kWindowHeight);
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new GlWindowEnvironment);
    return RUN_ALL_TESTS();
}
