// Program entry: the command line, the window, the callbacks and the event loop.
#include <iostream>

#include "tovrel.h"

int main(int argc, char** argv) {
    if (argc <= 1) {
        std::cout << "Usage: test <test_num>" << std::endl;
        return 0;
    }

    glutInit(&argc, argv);  // Removes GLUT's own options from argc and argv.
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(window_width, window_height);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("Tovrel");
    glutKeyboardFunc(Keyboard);

    // GLUT may have consumed every argument; no number left selects the default scene.
    const int test_number = argc > 1 ? TestNumberFromArgument(argv[1]) : 0;
    glutDisplayFunc(SceneForNumber(test_number));
    Init();

    glutMainLoop();
    return 0;
}
