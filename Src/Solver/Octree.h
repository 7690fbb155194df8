// The reconstruction: from a file of oriented samples to a triangle mesh.
//
// The normals are spread into an octree as a vector field V. Every node carries a B-spline, and
// their coefficients are solved so that the gradient of the sum comes as close to V as it can,
// which means Laplacian(f) = divergence(V). That f steps up across the sampled surface, and the
// mesh is its level set through the samples.
//
// Each group of members below is defined in the file that its heading names. OctreeInstance.cpp
// puts them together, so this header is all that a caller needs.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "Geometry.h"
#include "KeyMap.h"
#include "Numerics/FunctionData.h"
#include "Numerics/PPolynomial.h"
#include "Numerics/SparseMatrix.h"
#include "Numerics/Vector.h"
#include "Tree/SortedTreeNodes.h"
#include "Tree/TreeNode.h"

/// Normals, right-hand sides and couplings no larger than this count as zero.
inline constexpr float EPSILON = 1e-6F;

/// The value of `refine` for which finalize1 completes the tree.
inline constexpr int COMPLETE_TREE_REFINE = -1234;

/// A root is a sign change on the edge of a finest leaf; it becomes one vertex of the mesh.
struct RootInfo {
  const TreeNode* leaf = nullptr;
  int leafEdge = 0;
  /// Names the edge itself, so it is the same from each of the leaves around it.
  std::int64_t rootKey = 0;
};

/// The implicit function at a corner of the grid.
struct CornerSample {
  float value = 0;
  Point3D<float> gradient;
};

/// From a root's key to the index of its vertex.
using RootTable = KeyMap<int>;
/// From a corner's key to the function there.
using CornerSampleTable = KeyMap<CornerSample>;
using PointList = std::vector<Point3D<float>>;
/// The keys of two roots that the surface joins on the boundary of a leaf. Seen from outside the
/// leaf, the region below the iso-value lies to its right.
using IsoSegment = std::pair<std::int64_t, std::int64_t>;
using IsoSegments = std::vector<IsoSegment>;

/// A run calls, once each and in this order: setFunctionData, setTree, ClipTree (optional),
/// finalize1, SetLaplacianWeights, finalize2, LaplacianMatrixIteration, GetIsoValue and
/// GetMCIsoTriangles. Positions are in the unit cube, and D is the depth of the basis.
template <int Degree>
class Octree {
 public:
  using Basis = FunctionData<Degree, float>;
  using Matrix = SparseSymmetricMatrix<float>;

  TreeNode::NeighborKey splatNeighborKey;
  TreeNode::NeighborKey2 evalNeighborKey;
  /// Half the support of a basis function, in node widths.
  float supportRadius = 0;
  /// The whole support, rounded up: the width that the traversals take.
  int supportWidth = 0;
  /// The splatted normals, by a node's indexOrCase. Lives from setTree to SetLaplacianWeights.
  std::unique_ptr<PointList> sampleNormals;
  /// The radius over which gradients are averaged when vertices are placed.
  float normalSmoothing = 0;
  TreeNode root;
  Basis functionData;

  // ---- Solver/Memory.h

  /// The most that MemoryUsage has returned since the caller last reset this.
  static inline double maxMemoryUsage = 0;
  /// The virtual size of the process in whole MB.
  static double MemoryUsage();

  // ---- Solver/Samples.h

  /// Sets up the basis from the mother function F, down to `depth` (0..VertexData::MAX_DEPTH).
  /// A `smoothing` that is not positive leaves normalSmoothing as it is.
  void setFunctionData(const PPolynomial<Degree>& F, int depth, int normKind, float smoothing);

  /// Streams the sample file up to three times: to fit a cube `scale` times the size of the
  /// samples' bounding box, to estimate their density at `kernelDepth` (at most `depth`; 0 or less
  /// for no estimate), and to splat their normals. With `resetSamples` a normal goes to the depth
  /// at which a node holds about `samplesPerNode` samples, and otherwise to `depth`. With
  /// `confidence` its length weights the sample.
  ///
  /// Without any sample the cube is left as it was. SampleFile says what is warned of and what
  /// ends the process. Returns 0.
  int setTree(const char* inputPath, int depth, bool binary, int kernelDepth, float samplesPerNode,
              float scale, Point3D<float>& cubeOrigin, float& cubeSize, bool resetSamples,
              bool confidence);

  // ---- Solver/Splatting.h. All of these spread over, or gather from, the 27 nodes around `node`
  // with quadratic B-spline weights, and create those that are missing.

  /// Adds a sample of that weight to the densities.
  void NonLinearUpdateWeightContribution(TreeNode* node, const Point3D<float>& position,
                                         float weight);
  /// The reciprocal of the density at `position`.
  float NonLinearGetSampleWeight(TreeNode* node, const Point3D<float>& position);
  /// The fractional depth at which the density at `position` would be samplesPerNode + 1, and the
  /// area that a sample there stands for. The depth may lie outside the tree.
  void NonLinearGetSampleDepthAndWeight(TreeNode* node, const Point3D<float>& position,
                                        float samplesPerNode, float& depth, float& weight);
  /// Adds the normal to sampleNormals, giving each of the nodes an entry there.
  void NonLinearSplatOrientedPoint(TreeNode* node, const Point3D<float>& position,
                                   const Point3D<float>& normal);
  /// Splats at the depth that the density asks for, within minDepth..maxDepth; a fractional depth
  /// shares the normal between two levels. The sample's path down to `kernelDepth` must exist.
  void NonLinearSplatOrientedPoint(const Point3D<float>& position, const Point3D<float>& normal,
                                   int kernelDepth, float samplesPerNode, int minDepth,
                                   int maxDepth);

  // ---- Solver/Shaping.h

  struct RefineFunction;

  /// Whether the node or one below it has a normal longer than `epsilon`.
  bool HasNormals(const TreeNode* node, float epsilon) const;
  /// Cuts off every set of eight children with no normal in or below it.
  void ClipTree();
  /// Refines until, for each node n with a normal, every node of depth at most depth(n) - refine
  /// whose support overlaps n's exists. One that finalize2 made instead would get a right-hand side
  /// of 0 in place of its true one, and fitting that puts surfaces into empty space.
  /// A negative value does nothing, except for COMPLETE_TREE_REFINE.
  void finalize1(int refine);
  /// Refines until the cells around each node with a right-hand side are at most `refine` levels
  /// coarser than that node. Any negative value does nothing.
  void finalize2(int refine);

  // ---- Solver/Laplacian.h. The matrix operations need the plain and the second-derivative dot
  // table, and the sorted index in every node.

  struct DivergenceFunction;
  struct LaplacianMatrixFunction;
  struct RestrictedLaplacianMatrixFunction;

  /// Leaves the right-hand side in each node's coefficient and the length of its normal in its
  /// sampleDensity, and releases the normals. The plain dot table stays built.
  void SetLaplacianWeights();
  /// <grad B1, grad B2> for two nodes, from the packed index of their offsets on each axis.
  float GetLaplacian(const int pairIndex[3]) const;
  /// The system of all nodes of one depth, with its rows in sorted order. Returns 1.
  int GetFixedDepthLaplacian(Matrix& M, int depth, const SortedTreeNodes& sNodes);
  /// The system whose row i is the node at the sorted position entries[i]. These must be all the
  /// nodes of one depth that lie less than `blockMargin` cells outside `blockNode`. Returns 1.
  int GetRestrictedFixedDepthLaplacian(Matrix& M, int depth, const int* entries, int entryCount,
                                       const TreeNode* blockNode, float blockMargin,
                                       const SortedTreeNodes& sNodes);

  // ---- Solver/Solve.h and Solver/SolverBlocks.h. All return their conjugate-gradient steps.

  struct LaplacianProjectionFunction;
  struct AdjacencyCountFunction;
  struct AdjacencySetFunction;

  /// Turns the right-hand sides into coefficients, depth by depth from coarse to fine. With a
  /// positive `solverDivide`, deeper depths are solved in blocks of that many levels.
  int LaplacianMatrixIteration(int solverDivide);
  /// Solves one depth, and takes what it explains out of the finer right-hand sides.
  int SolveFixedDepthMatrix(int depth, const SortedTreeNodes& sNodes);
  /// The same in overlapping blocks, the nodes of depth - startingDepth, if that is positive.
  int SolveFixedDepthMatrix(int depth, int startingDepth, const SortedTreeNodes& sNodes);

  // ---- Solver/Evaluation.h

  struct PointIndexValueFunction;

  /// The mean of the function at the centres of the nodes with a normal, weighted by the normals'
  /// lengths; NaN when there are none. Prepares the table and the key that evaluation needs.
  float GetIsoValue();
  /// The function at a point of the node, from its neighbourhoods; for supportWidth <= 3.
  float getCenterValue(const TreeNode* node);
  float getCornerValue(const TreeNode* node, int corner);

  // ---- Extraction/CornerCases.h. The extraction blocks are the nodes of extractionBlockDepth.

  /// Gives every node its marching-cubes case, and pre-validates if the block depth is not 0.
  void SetIsoSurfaceCorners(float isoLevel, int extractionBlockDepth, int /*unused*/);
  /// Splits leaves until none faces, across a block face, a finer neighbour with roots inside it.
  void PreValidate(float isoLevel, int depth, int extractionBlockDepth);
  /// The same for one leaf, and for the neighbours that its split affects.
  void PreValidate(TreeNode* leaf, float isoLevel, int depth, int extractionBlockDepth);
  /// Gives the leaf children, with their cases.
  void Subdivide(TreeNode* leaf, float isoLevel, int depth);
  /// Whether the face lies in a plane that bounds extraction blocks.
  static bool IsBoundaryFace(const TreeNode* node, int face, int extractionBlockDepth);
  /// The sign changes along the edge, at the finest subdivision that any node around it has.
  static int EdgeRootCount(const TreeNode* node, int edge, int maxDepth);
  /// The sign changes on the edges that the node's descendants have strictly inside the face.
  static int InteriorFaceRootCount(const TreeNode* node, int face, int maxDepth);

  // ---- Extraction/EdgeRoots.h. A search that fails leaves its last argument unchanged.

  /// The root that accounts for the sign change between the ends of the edge, if there is one.
  static bool GetRootIndex(const TreeNode* node, int edge, int maxDepth, RootInfo& found);
  /// The root that cancels this one on the first coarser edge that shows no sign change.
  static bool GetRootPair(const RootInfo& given, int maxDepth, RootInfo& partner);
  /// The vertex of a root that has been placed. `blockRoots` may be null.
  static bool GetRootIndex(std::int64_t rootKey, const RootTable& sharedRoots,
                           const RootTable* blockRoots, CoredPointIndex& found);
  /// Whether the edge Cube::EdgeIndex(axis, i, j) lies in a plane that bounds extraction blocks.
  static bool IsBoundaryEdge(const TreeNode* node, int axis, int i, int j,
                             int extractionBlockDepth);

  // ---- Extraction/RootPositions.h. All need both value tables.

  struct PointIndexValueAndNormalFunction;

  /// getCornerValue, and the gradient with it.
  void getCornerValueAndNormal(const TreeNode* node, int corner, float& value,
                               Point3D<float>& gradient);
  /// Where the root lies on its edge: by a quadratic through the values and slopes at the ends, or
  /// else linearly. False, with `position` untouched, when the leaf's case does not cross the edge.
  bool GetRoot(const RootInfo& info, float isoLevel, Point3D<float>& position,
               CornerSampleTable& cornerSamples, bool fitQuadratic);
  bool GetRoot(const RootInfo& info, float isoLevel, int /*unused*/, Point3D<float>& position,
               CornerSampleTable& cornerSamples, Point3D<float>* /*unused*/, bool fitQuadratic);
  /// Adds the roots of the node's edges that are not yet known to the mesh, and counts them. Those
  /// inside a block go out of core; all go in core when the three block tables are null.
  int SetMCRootPositions(TreeNode* node, int extractionBlockDepth, float isoLevel,
                         RootTable& sharedRoots, RootTable* blockRoots,
                         CornerSampleTable& sharedCornerSamples,
                         CornerSampleTable* blockCornerSamples, PointList* blockRootPositions,
                         CoredMeshData* mesh, bool fitQuadratic);
  /// Adds every root on the boundary of a block to the in-core points, and counts them.
  int SetBoundaryMCRootPositions(int extractionBlockDepth, float isoLevel, RootTable& sharedRoots,
                                 CornerSampleTable& sharedCornerSamples, CoredMeshData* mesh,
                                 bool fitQuadratic);

  // ---- Extraction/Segments.h

  struct FaceEdgesFunction;

  /// Appends the segments along which the surface meets the leaf's boundary. They depend on the
  /// tree and its cases alone, not on the tables or the blocks.
  void GetMCIsoEdges(TreeNode* leaf, const RootTable& sharedRoots, const RootTable* blockRoots,
                     int extractionBlockDepth, IsoSegments& segments);
  /// Moves the segments into chains, end to start, and returns the number of chains. A chain that
  /// does not close is returned like one that does.
  static int GetEdgeLoops(IsoSegments& segments, std::vector<IsoSegments>& loops);

  // ---- Extraction/Triangles.h. Triangles face away from the region below the iso-value.

  /// Extracts the whole tree at once, with every vertex in core.
  void GetMCIsoTriangles(float isoLevel, CoredMeshData* mesh, int unused, bool fitQuadratic);
  /// Extracts in blocks of `isoDivide` levels (one block if that is below 1), with only the
  /// vertices between blocks in core. The value tables stay built.
  void GetMCIsoTriangles(float isoLevel, int isoDivide, CoredMeshData* mesh, int unused,
                         bool fitQuadratic);
  /// Triangulates the loops of one leaf, whose roots have been placed, and sums AddTriangles.
  int GetMCIsoTriangles(TreeNode* leaf, CoredMeshData* mesh, const RootTable& sharedRoots,
                        const RootTable* blockRoots, const PointList* blockRootPositions,
                        int blockPointOffset, int extractionBlockDepth);
  /// Cuts the polygon into triangles of small area and returns its size minus 2. The position of
  /// the out-of-core vertex i is (*blockRootPositions)[i - blockPointOffset].
  static int AddTriangles(CoredMeshData* mesh, const std::vector<CoredPointIndex>& polygon,
                          const PointList* blockRootPositions, int blockPointOffset);

 private:
  using Nodes = std::span<TreeNode* const>;

  // Samples
  void addDensity(const Point3D<float>& position, float weight, int kernelDepth);
  void splatAtFixedDepth(const Point3D<float>& position, Point3D<float> normal, int kernelDepth,
                         int depth);
  // Splatting
  template <class Visit>
  void forEachSplatTarget(TreeNode* node, const Point3D<float>& position, Visit visit);
  // Shaping
  double normalLength(const TreeNode* node) const;
  /// Splits the leaves more than `refine` levels coarser than `node` that overlap twice its
  /// support. Each is tested as a box `testWidth` of its own widths across.
  void refineAround(TreeNode* node, int refine, int testWidth);
  // Laplacian
  struct RowCollector;
  /// How many cells across the nodes of one depth lie that overlap a given one.
  int couplingWidth() const { return 2 * supportWidth - 1; }
  template <class RowFunction>
  void fillRows(Matrix& M, Nodes rows, RowFunction function);
  // Solve and SolverBlocks
  template <class Build, class Update>
  static int solveSystem(const char* indent, double startTime, const Vector<double>& B,
                         Vector<double>& X, Build build, Update update);
  void project(const Matrix& M, Nodes rows, const Vector<double>& X, int sourceCount);
  void projectBelow(TreeNode* target, TreeNode* source, double coefficient);
  struct SolverBlock;
  std::vector<TreeNode*> blocksNear(TreeNode* block, const SortedTreeNodes& sNodes);
  template <class Functor>
  int visitBlockSystem(TreeNode* block, int depth, Nodes nearbyBlocks, Functor& F);
  SolverBlock listBlock(TreeNode* block, int depth, const SortedTreeNodes& sNodes);
  int solveBlock(const SolverBlock& block, std::span<const float> rightHandSides,
                 const SortedTreeNodes& sNodes, double startTime);
  // Evaluation
  bool needsTraversal() const { return supportWidth > 3; }
  template <class Sum>
  Sum sumByTraversal(const int point[3]);
  template <class Sum>
  Sum sumOverNeighborhoods(const TreeNode* node, const int point[3]);
  template <class Sum>
  Sum sumAtCorner(const TreeNode* node, int corner);
  float valueAtPoint(const int point[3]);
  float valueAtCenter(const TreeNode* node);
  float valueAtCorner(const TreeNode* node, int corner);
  // CornerCases
  void setLeafCase(TreeNode* leaf, float isoLevel, KeyMap<float>* cornerValueCache);
  static bool facesFinerRoots(const TreeNode* leaf, int depth, int extractionBlockDepth);
  // RootPositions
  CornerSample cornerSample(const TreeNode* leaf, int corner, CornerSampleTable& cornerSamples);
  Point3D<float> rootPosition(const RootInfo& info, float isoLevel,
                              CornerSampleTable& cornerSamples, bool fitQuadratic);
  bool placeInCore(const RootInfo& info, float isoLevel, RootTable& sharedRoots,
                   CornerSampleTable& sharedCornerSamples, CoredMeshData* mesh, bool fitQuadratic);
  // Triangles
  void extractBlock(TreeNode* block, float isoLevel, RootTable& sharedRoots,
                    CornerSampleTable& sharedCornerSamples, CoredMeshData* mesh, bool fitQuadratic);
};
