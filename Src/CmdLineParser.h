// Typed option values and the parser that fills them. Names and meanings belong to the caller.
#pragma once

#include <optional>
#include <string>

#include "Geometry.h"

/// An option that takes no value, and the base of those that do.
class cmdLineReadable {
 public:
  bool isSet = false;

  virtual ~cmdLineReadable() = default;

  /// Takes the option's value from the `argc` words that follow its name and returns how many it
  /// used. With too few words it uses none and changes nothing. Numbers are read by their prefix,
  /// so "10x" is 10 and "x" is 0.
  virtual int read(const char* const* argv, int argc);
};

/// A decimal integer; one beyond the range of int saturates.
class cmdLineInt : public cmdLineReadable {
 public:
  int optionValue;

  explicit cmdLineInt(int value = 0) : optionValue(value) {}
  int read(const char* const* argv, int argc) override;
};

class cmdLineFloat : public cmdLineReadable {
 public:
  float optionValue;

  explicit cmdLineFloat(float value = 0) : optionValue(value) {}
  int read(const char* const* argv, int argc) override;
};

class cmdLineString : public cmdLineReadable {
 public:
  std::string optionValue;

  int read(const char* const* argv, int argc) override;
};

/// Three numbers: x, y, z.
class cmdLinePoint3D : public cmdLineReadable {
 public:
  Point3D<float> optionValue;

  explicit cmdLinePoint3D(const Point3D<float>& value = {}) : optionValue(value) {}
  cmdLinePoint3D(float x, float y, float z) : optionValue{x, y, z} {}
  int read(const char* const* argv, int argc) override;
};

/// Reads the `argc` words (without the program name): "--" followed by `names[i]` fills
/// `readable[i]`, for i below `num`, and the last mention wins. Any other word is skipped, with a
/// complaint on standard error if `reportErrors` is set.
void cmdLineParse(int argc, const char* const* argv, const char* const* names, int num,
                  cmdLineReadable* const* readable, bool reportErrors);

/// The last non-empty run of `fileName` between dots (the whole name if it has no dot), or nothing
/// when the name is empty or all dots. Slashes get no special treatment.
std::optional<std::string> GetFileExtension(const char* fileName);
