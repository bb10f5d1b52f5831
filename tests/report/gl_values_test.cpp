// The GL values the report names without GL's header, against that header, when this test compiles.
// Catches a value copied wrong, which would make every modelview call read as made in another mode, or
// one clear as another.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "snap/report/gl_values.h"

namespace {

static_assert(kModelviewMode == GL_MODELVIEW);
static_assert(kProjectionMode == GL_PROJECTION);
static_assert(kColourBufferBit == GL_COLOR_BUFFER_BIT);
static_assert(kDepthBufferBit == GL_DEPTH_BUFFER_BIT);

TEST(GlValuesTest, MatchGlsOwnHeader) { EXPECT_EQ(kModelviewMode, static_cast<unsigned int>(GL_MODELVIEW)); }

}  // namespace
