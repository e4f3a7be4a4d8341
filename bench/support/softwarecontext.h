// A software GL context for the graphics benchmarks.
#pragma once

// Makes a surfaceless llvmpipe GLES context current on the calling thread for
// the rest of the run (or keeps the one already current) and starts the
// graphics on it; false when no context can be made.
bool makeSoftwareGraphicsContext();
