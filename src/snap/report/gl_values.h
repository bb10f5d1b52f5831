// The GL values the report reads in the frame log, named once: the report does no GL and includes no
// GL header. tests/report/gl_values_test.cpp holds each against GL's own header.
#pragma once

inline constexpr unsigned int kModelviewMode = 0x1700;    // GL_MODELVIEW.
inline constexpr unsigned int kProjectionMode = 0x1701;   // GL_PROJECTION.
inline constexpr unsigned int kColourBufferBit = 0x4000;  // GL_COLOR_BUFFER_BIT.
inline constexpr unsigned int kDepthBufferBit = 0x0100;   // GL_DEPTH_BUFFER_BIT.
