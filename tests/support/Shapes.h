// Clouds of known surfaces. They come from low-discrepancy sequences, so they repeat exactly.
#pragma once

#include <filesystem>
#include <vector>

#include "Geometry.h"
#include "Solver/SampleFile.h"

using Cloud = std::vector<Sample>;

inline constexpr double TUBE_RADIUS = 0.35;
inline constexpr Point3D<double> BOX_EDGES = {1, 0.89, 0.39};

/// The unit sphere, evenly sampled.
Cloud sphereCloud(int count);
/// The unit sphere, 400 times denser at one pole than at the other.
Cloud unevenSphereCloud(int count);
/// A tube around the unit circle in z = 0, each coordinate off by up to the given error.
Cloud torusCloud(int count, double positionError = 0, double normalError = 0);
/// The unit square in z = 0, facing up.
Cloud planeCloud(int count);
/// A box of BOX_EDGES around the origin, evenly sampled.
Cloud boxCloud(int count);

double distanceToSphere(const Point3D<float>& p);
double distanceToTorus(const Point3D<float>& p);
double distanceToBox(const Point3D<float>& p);

/// The text form keeps every bit of every float.
void writeCloud(const std::filesystem::path& path, const Cloud& cloud, bool binary);
