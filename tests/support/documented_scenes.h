// What each drawing scene should draw, built from its documented transformations with GLM and never
// from the code under test: every solid of a frame, in drawing order, with its model matrix.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "observe/solid_call.h"

// One call of a solid's chain, as the scene's code makes it: "glTranslatef" and its arguments.
struct ExpectedCall {
    std::string call;
    std::vector<double> arguments;
};

struct ExpectedSolid {
    std::string kind;                        // "cube" or "sphere", as the recorder names them.
    std::vector<SolidParameter> parameters;  // As the GLUT call takes them: "size", or "radius", ...
    glm::dmat4 model;                        // The solid's own frame to the world, camera left out.
    int depth;                               // Modelview stack depth at the call; 1 with nothing pushed.
    std::vector<ExpectedCall> chain;         // The calls in effect after the camera, in order.

    double Size() const { return parameters.front().value; }  // The cube's edge, the sphere's radius.
    glm::dvec3 HalfExtent() const;                            // Its own box: -HalfExtent to +HalfExtent.
};

// The solids that scene test_number (0 for the default scene, 1 to 7, 9) draws in its frame-th frame,
// counted from 1.
std::vector<ExpectedSolid> DocumentedSolids(int test_number, int frame);

// The camera of a drawing scene: the default view for 0, the standard view for the others.
glm::dmat4 DocumentedCamera(int test_number);
