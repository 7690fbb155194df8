// The mesh as a PLY file.
#pragma once

#include "Geometry.h"
#include "plyfile.h"

/// Writes the mesh to ply_file_name(fileName) in the encoding `fileType` (a PlyFileType), with the
/// in-core points first and each point p at p * cubeSize + cubeOrigin.
///
/// Returns false, with the reason in errno, when the file cannot be created. A write that fails
/// ends the process.
bool PlyWriteTriangles(const char* fileName, CoredMeshData* mesh, int fileType,
                       const Point3D<float>& cubeOrigin, float cubeSize,
                       const char* const* comments, int commentCount);

/// PLY_FILE_ASCII.
int PlyDefaultFileType();
