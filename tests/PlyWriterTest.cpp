/*
 * Checks the PLY writer, mostly by writing small files and comparing their whole content.
 * writeOneElement opens a file that declares one element, hands it to the test's action and closes
 * it, so a test supplies only the calls in between. putRecord is the usual action: it describes a
 * property, sets the element up and writes one record, in that order. Calls that end the process
 * run as death tests, where exit status and error output are compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ply.h"
#include "plyfile_internal.h"
#include "support/Files.h"

namespace {

using namespace std::string_literals;

/// Starts a file with one element "e" of one record, and closes it after action(file).
void writeOneElement(const std::string& path, int fileType,
                     const std::function<void(PlyFile*)>& action) {
  const char* name = "e";
  PlyFile* file = ply_write(std::fopen(path.c_str(), "wb"), 1, &name, fileType);
  ply_element_count(file, name, 1);
  action(file);
  ply_close(file);
}

// No header is completed here, so a file made this way holds just the record.
void putRecord(PlyFile* file, const PlyProperty& property, const void* record) {
  ply_describe_property(file, "e", &property);
  ply_put_element_setup(file, "e");
  ply_put_element(file, record);
}

TEST(PlyExport, WritesTheMeshThroughItsCubeInEachEncoding) {
  CoredVectorMeshData mesh;
  mesh.addOutOfCorePoint({0.5, 0.5, 0.5});
  mesh.inCorePointList.push_back({0, 0, 0});
  // The flags 5 (binary 101) mark corners 0 and 2 as in-core points and leave corner 1 out of
  // core. In-core points are written first, so corner 1 becomes 0 + 1 = 1 and the face reads 0 1
  // 0.
  mesh.addTriangle({{0, 0, 0}}, 5);
  // The carriage return and the line feed each become a blank, which keeps the comment on one
  // header line.
  const char* comment = "\tone\r\nline";
  // Points are doubled, then moved by (1, 0, -1), so 0.5 0.5 0.5 becomes 2 1 0. The binary bodies
  // contain NUL bytes and need the s suffix; plain literals would end at the first one.
  const std::tuple<int, std::string, std::string> cases[] = {
      {PlyDefaultFileType(), "ascii", "1 0 -1 \n2 1 0 \n3 0 1 0 \n"},
      {PLY_FILE_BINARY_BIG_ENDIAN, "binary_big_endian",
       "\x3F\x80\0\0\0\0\0\0\xBF\x80\0\0\x40\0\0\0\x3F\x80\0\0\0\0\0\0\3\0\0\0\0\0\0\0\1\0\0\0\0"s},
      {PLY_FILE_BINARY_LITTLE_ENDIAN, "binary_little_endian",
       "\0\0\x80\x3F\0\0\0\0\0\0\x80\xBF\0\0\0\x40\0\0\x80\x3F\0\0\0\0\3\0\0\0\0\1\0\0\0\0\0\0\0"s}};
  const TempFolder folder;
  for (const auto& [fileType, format, body] : cases) {
    ASSERT_TRUE(
        PlyWriteTriangles((folder / "m").c_str(), &mesh, fileType, {1, 0, -1}, 2, &comment, 1));
    EXPECT_EQ(readFile(folder / "m.ply"),
              "ply\nformat " + format +
                  " 1.0\ncomment \tone  line\nelement vertex 2\n"
                  "property float x\nproperty float y\nproperty float z\nelement face 1\n"
                  "property list uchar int vertex_indices\nend_header\n" +
                  body);
  }
}

// Left as it is, the line feed would put end_header on a line of its own and end the header before
// the element is declared.
TEST(PlyWriter, ObjInfoCannotBreakOutOfItsLine) {
  const TempFolder folder;
  writeOneElement(folder / "f", PLY_FILE_ASCII, [](PlyFile* file) {
    ply_put_obj_info(file, "a\nend_header");
    ply_header_complete(file);
  });
  EXPECT_EQ(readFile(folder / "f"),
            "ply\nformat ascii 1.0\nobj_info a end_header\nelement e 1\nend_header\n");
}

TEST(PlyWriter, AddsTheExtensionUnlessItIsThere) {
  EXPECT_EQ(ply_file_name(".ply"), ".ply");
  EXPECT_EQ(ply_file_name("ply"), "ply.ply");
  EXPECT_EQ(ply_file_name("mesh.PLY"), "mesh.PLY.ply");
}

// -2.9 loses its fraction and gives -2. 3e9 exceeds the largest int and stops at 2147483647, but
// fits an unsigned int. A bare C++ cast of such out-of-range values would be undefined.
TEST(PlyWriter, FloatsThatBecomeIntegersTruncateAndSaturate) {
  const std::tuple<double, int, const char*> cases[] = {{-2.9, PLY_INT, "-2 "},
                                                        {3e9, PLY_INT, "2147483647 "},
                                                        {-INFINITY, PLY_INT32, "-2147483648 "},
                                                        {NAN, PLY_INT, "0 "},
                                                        {3e9, PLY_UINT, "3000000000 "},
                                                        {NAN, PLY_UINT, "0 "},
                                                        {0.5, PLY_FLOAT64, "0.5 "}};
  const TempFolder folder;
  for (const auto& c : cases) {
    const auto put = [&](PlyFile* f) {
      putRecord(f, {"v", std::get<1>(c), PLY_DOUBLE}, &std::get<0>(c));
    };
    writeOneElement(folder / "f", PLY_FILE_ASCII, put);
    EXPECT_EQ(readFile(folder / "f"), std::get<2>(c) + "\n"s);
  }
}

TEST(PlyWriter, AValueInMemoryIsReadInItsOwnType) {
  const std::int32_t allOnes = -1;
  const TempFolder folder;
  writeOneElement(folder / "f", PLY_FILE_ASCII, [&](PlyFile* file) {
    // The loop relies on consecutive type codes, signed types first. As all 32 bits are set,
    // narrower reads give the same result in either byte order: one byte is -1 or 255, two are -1
    // or 65535.
    for (int type = PLY_CHAR; type <= PLY_UINT; ++type) {
      old_write_ascii_item(file->stream, &allOnes, type);
    }
  });
  EXPECT_EQ(readFile(folder / "f"), "-1 -1 -1 255 65535 4294967295 ");
  EXPECT_EQ(get_item_value(&allOnes, PLY_UINT16), 65535);
}

TEST(PlyWriter, MistakesEndTheProcessWithTheirMessage) {
  struct List {
    int count;
    const int* items;
  };
  // A one-byte count holds 0 to 255, so -1 and 256 lie just outside. With a null items pointer,
  // the count must be refused before an item is read.
  const auto putList = [](int count) {
    return [count](PlyFile* file) {
      const List list{count, nullptr};
      putRecord(file, {"l", PLY_INT, PLY_INT, offsetof(List, items), 1, PLY_UCHAR, PLY_INT, 0},
                &list);
    };
  };
  const auto putScalar = [](int stored, int inMemory) {
    return [=](PlyFile* file) { putRecord(file, {"v", stored, inMemory}, &stored); };
  };
  const std::tuple<int, std::function<void(PlyFile*)>, const char*> cases[] = {
      {1, putList(-1), "ply_put_element: bad count -1 for list 'l'"},
      {3, putList(256), "ply_put_element: bad count 256 for list 'l'"},
      {1, putScalar(PLY_INT, 17), "get_stored_item: bad type = 17"},
      {1, putScalar(0, PLY_INT), "write_ascii_item: bad type = 0"},
      {2, putScalar(0, PLY_INT), "write_binary_item: bad type = 0"},
      {5, ply_header_complete, "ply_header_complete: bad file type = 5"},
      {1, [](PlyFile* f) { write_scalar_type(f->stream, 17); },
       "write_scalar_type: bad data code = 17"},
      {1, [](PlyFile* f) { ply_element_count(f, "x", 1); },
       "ply_element_count: can't find element 'x'"},
      {1, [](PlyFile* f) { ply_put_element_setup(f, "x"); },
       "ply_elements_setup: can't find element 'x'"},
      {1, [](PlyFile* f) { ply_put_element(f, f); },
       "ply_put_element: no element has been set up"}};
  for (const auto& [fileType, action, message] : cases) {
    // Status 255 is what exit(-1) leaves, since only the low eight bits reach the parent.
    EXPECT_EXIT(writeOneElement("/dev/null", fileType, action), testing::ExitedWithCode(255),
                "^"s + message + "\n$");
  }
}

TEST(PlyWriter, AHeaderThatCannotBeWrittenIsAFailure) {
  const auto unbuffered = [](PlyFile* file) {
    // With a buffer, /dev/full would refuse the header only at a flush; without one the first
    // fprintf fails. setvbuf has to come before the stream's first output.
    std::setvbuf(file->stream, nullptr, _IONBF, 0);
    ply_header_complete(file);
  };
  EXPECT_EXIT(writeOneElement("/dev/full", PLY_FILE_BINARY_NATIVE, unbuffered),
              testing::ExitedWithCode(1), "^PLY ERROR: fprintf\\(\\) failed -- aborting.\n$");
}

}  // namespace
