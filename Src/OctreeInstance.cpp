// The one place where Octree is instantiated. The build compiles it once for each degree it needs.

#include "Extraction/CornerCases.h"
#include "Extraction/EdgeRoots.h"
#include "Extraction/RootPositions.h"
#include "Extraction/Segments.h"
#include "Extraction/Triangles.h"
#include "Solver/Evaluation.h"
#include "Solver/Laplacian.h"
#include "Solver/Memory.h"
#include "Solver/Samples.h"
#include "Solver/Shaping.h"
#include "Solver/Solve.h"
#include "Solver/SolverBlocks.h"
#include "Solver/Splatting.h"

template class Octree<VARNHOLT_DEGREE>;
