// The annotated picture: over the scene's finished frame, for every solid it drew, its pixel rectangle
// outlined exactly where the report puts it, its number in a label at the rectangle's top left, and its
// own axes, dashed. Drawn with GL in the scene's window just before the read-back; the scene never
// sees it, and a picture without --annotate never meets this code.
#pragma once

// Draws the overlay for the solids recorded since the last ClearRecordedSolids, with every piece of
// GL state it changes put back, then clears the recorded solids. Needs the scene's GL context current,
// after the frame's drawing and outside any glBegin/glEnd block.
void AnnotateRecordedSolids();
