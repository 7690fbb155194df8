/*
 * Feeds the PLY reader with files written on the spot, from faithful copies to cut and malformed
 * ones. Most tests go through PlyModel, which opens and reads a whole file and can write it again;
 * a few call the ply_ functions directly to see single warnings or record layouts. A bad header
 * leaves the model not open, while a bad body ends the process, so those tests run in a child
 * process and check its exit code and message.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "plyfile_internal.h"
#include "support/Files.h"
#include "support/PlyFiles.h"

namespace {

using namespace std::string_literals;

const std::string ASCII = "ply\nformat ascii 1.0\n";
const std::string BINARY = "ply\nformat binary_big_endian 1.0\n";
const std::string VERTEX =
    "element vertex 1\nproperty float x\nproperty float y\nproperty float z\n";

/// In the writer's own form, so that a faithful copy is the same text.
const std::string SMALL_FILE =
    ASCII + "comment a b\nobj_info c\n" + VERTEX +
    "property uchar red\nproperty list short double w\n"
    "element face 2\nproperty list uchar int vertex_indices\nproperty uint id\n"
    "element mark 1\n"
    "element edge 1\nproperty list int8 ushort ends\n"
    "end_header\n"
    "1 2.5 -3 255 2 0.25 1e+100 \n3 0 1 -2 4294967295 \n0 7 \n\n3 1 2 65535 \n";

struct PlyReader : testing::Test {
  TempFolder folder;

  // Returns the path without its suffix, which is the form the reader and writer take. Each call
  // overwrites the same file.
  std::string fileWith(const std::string& content) {
    writeFile(folder / "in.ply", content);
    return folder / "in";
  }

  std::string converted(const std::string& content, int fileType) {
    PlyModel(fileWith(content)).write(folder / "out", fileType);
    return readFile(folder / "out.ply");
  }

  /// Runs action(file) on the opened file.
  template <class Action>
  void withOpenFile(const std::string& content, Action action) {
    int count = 0, fileType = 0;
    char** names = nullptr;
    float version = 0;
    PlyFile* file =
        ply_open_for_reading(fileWith(content).c_str(), &count, &names, &fileType, &version);
    // The names and their array belong to the caller and come from the C heap.
    for (char* name : items(names, count)) std::free(name);
    std::free(names);
    action(file);
    ply_close(file);
  }
};

struct PlyEncoding : PlyReader, testing::WithParamInterface<int> {};

// The upper end of the range is excluded, so the native type itself is not a parameter.
INSTANTIATE_TEST_SUITE_P(Each, PlyEncoding,
                         testing::Range<int>(PLY_FILE_ASCII, PLY_FILE_BINARY_NATIVE));

TEST_P(PlyEncoding, ListsAndExtraDataSurviveIt) {
  const std::string copy = converted(SMALL_FILE, GetParam());
  // Equality of the text covers the data that the model has no fields for. The values are chosen
  // for this: 1e+100 fits no float, 4294967295 no signed int and 65535 no signed short.
  EXPECT_EQ(converted(copy, PLY_FILE_ASCII), SMALL_FILE);
  const PlyModel model(fileWith(copy));
  EXPECT_EQ(model.vertices.at(0).position, (Point3D<float>{1, 2.5, -3}));
  EXPECT_EQ(model.faces.at(0).indices[2], -2);
  // An empty list gives a null pointer, not an empty array.
  EXPECT_EQ(model.faces.at(1).indices, nullptr);
}

TEST_P(PlyEncoding, NoTruncationCrashesOrPassesForWhole) {
  const int fileType = GetParam();
  const std::string whole = converted(SMALL_FILE, fileType);
  const std::size_t bodyStart = whole.find("end_header\n") + 11;
  // Text that is cut within its last number is still a valid file.
  const std::size_t surelyShort = whole.size() - (fileType == PLY_FILE_ASCII ? 6 : 0);
  for (std::size_t length = 0; length < whole.size(); ++length) {
    // A cut within the header may just leave the model not open, and then the child still exits
    // with 0.
    const bool mayPass = length < bodyStart || length >= surelyShort;
    const auto isOrderly = [mayPass](int status) {
      // A child ended by a signal gets -1, which matches none of the codes accepted below.
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return code == 1 || code == 255 || (code == 0 && mayPass);
    };
    const auto read = [&] {
      const PlyModel model(fileWith(whole.substr(0, length)));
      std::exit(0);
    };
    // The pattern covers the whole error output, so any line that does not begin with one of the
    // reader's own messages fails as well.
    ASSERT_EXIT(read(), isOrderly,
                "^((Warning:|PLY ERROR:|ply_get_element:|get_[a-z]+_item:)[^\n]*\n)*$")
        << length;
  }
}

TEST_F(PlyReader, KnowsEveryTypeByBothItsNames) {
  // The bytes are big-endian. Strings with zero bytes need the s suffix, as they would otherwise
  // end at the first one.
  const std::tuple<std::string, std::string, std::string, float> cases[] = {
      {"char", "int8", "\xFE", -2},
      {"uchar", "uint8", "\xFE", 254},
      {"short", "int16", "\xFF\0"s, -256},
      {"ushort", "uint16", "\xFF\0"s, 65280},
      {"int", "int32", "\x80\0\0\0"s, -0x1p31F},
      {"uint", "uint32", "\x80\0\0\0"s, 0x1p31F},
      {"float", "float32", "\xC0\0\0\0"s, -2},
      {"double", "float64", "\x3F\xE0\0\0\0\0\0\0"s, 0.5}};
  for (const auto& [plain, sized, bytes, value] : cases) {
    // The plain name is used for x and the sized one for y. The z value behind them is right only
    // if both had the correct width.
    const std::string header = "element vertex 1\nproperty " + plain + " x\nproperty " + sized +
                               " y\nproperty char z\nend_header\n";
    EXPECT_EQ(PlyModel(fileWith(BINARY + header + bytes + bytes + "\7")).vertices.at(0).position,
              (Point3D<float>{value, value, 7}))
        << plain;
  }
}

TEST_F(PlyReader, TakesLongLinesAndLooseWhiteSpace) {
  const std::string longText(9000, 'c');
  const PlyModel model(fileWith(
      "ply\r\n\n format\tascii 1.0\r\n  comment   a\tb\ncomment\nwho knows\n"
      "\tobj_info " +
      longText + "\n" + VERTEX + "end_header\n" + std::string(4092, ' ') + "123456 2 3 surplus"));
  EXPECT_EQ(model.comments, (std::vector<std::string>{"a b", ""}));
  EXPECT_EQ(model.objInfo, std::vector{longText});
  EXPECT_EQ(model.vertices.at(0).position, (Point3D<float>{123456, 2, 3}));
}

TEST_F(PlyReader, RefusesMalformedHeadersWithoutKeepingTheirStream) {
  const auto openFiles = [] {
    // Listing the folder opens a descriptor too, but it does so in both counts and cancels out.
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
  };
  const auto before = openFiles();
  // The end_header line is added to each of these, so the refusal comes from the line under test.
  // 4294967297 is 2^32 + 1 and would become a harmless 1 if cut to 32 bits.
  for (const std::string& header :
       {""s, "\nply\nformat ascii 1.0\n"s, "PLY\nformat ascii 1.0\n"s,
        "ply\ncomment c\nelement e 0\n"s, "ply\nformat binary 1.0\n"s,
        "ply\nformat ascii 1.0 more\n"s, ASCII + "element e\n", ASCII + "element e -1\n",
        ASCII + "element e 4294967297\n", ASCII + "element e many\n",
        ASCII + "property int early\n", ASCII + VERTEX + "property\n",
        ASCII + VERTEX + "property int\n", ASCII + VERTEX + "property list int int\n"}) {
    EXPECT_FALSE(PlyModel(fileWith(header + "end_header\n")).isOpen) << header;
  }
  EXPECT_FALSE(PlyModel(folder / "missing").isOpen);
  EXPECT_EQ(openFiles(), before);
}

TEST_F(PlyReader, HostileBodiesEndWithAMessage) {
  const auto list = [](const std::string& types) {
    return "element e 1\nproperty list " + types + " l\nend_header\n";
  };
  const std::string many = "element e 2147483647\nproperty double d\nend_header\n";
  const std::tuple<std::string, int, const char*> cases[] = {
      {BINARY + list("int int") + "\x40\0\0\1\0\0\0\0"s, 1, "PLY ERROR: fread\\(\\) failed"},
      {BINARY + list("char int") + "\xFF", 255, "bad count -1 "},
      {BINARY + list("uint int") + "\xFF\xFF\xFF\xFF", 255, "bad count 4294967295 "},
      {BINARY + list("float int") + "\x7F\xC0\0\0"s, 255, "bad count nan "},
      {BINARY + list("half int") + "\1", 255, "get_binary_item: bad type = 0"},
      {BINARY + many, 1, "PLY ERROR: fread\\(\\) failed"},
      {ASCII + many + "1\n", 255, "ply_get_element: unexpected end of file"},
      {ASCII + list("int half") + "1 1", 255, "get_ascii_item: bad type = 0"},
      {ASCII + list("int int") + "2000000000 1 2", 255, "too few values"},
      {ASCII + "element face 1\nproperty list int int vertex_indices\nend_header\n256", 255,
       "bad count 256 "}};
  for (const auto& [content, status, message] : cases) {
    EXPECT_EXIT(PlyModel{fileWith(content)}, testing::ExitedWithCode(status), message);
  }
  // Records without properties take no bytes, so this count fits even an empty body.
  EXPECT_TRUE(PlyModel(fileWith(BINARY + "element nothing 2147483647\nend_header\n")).isOpen);
}

TEST_F(PlyReader, AnElementNamedTwiceIsNotWrittenWithTheWrongLayout) {
  const std::string twice = ASCII + VERTEX +
                            "element face 0\nproperty list uchar int vertex_indices\n" + VERTEX +
                            "end_header\n1 2 3\n4 5 6\n";
  EXPECT_EXIT(converted(twice, PLY_FILE_ASCII), testing::ExitedWithCode(255),
              "'vertex' exists already");
}

TEST_F(PlyReader, AListIsNotTakenForAScalarNorTheReverse) {
  withOpenFile(ASCII + "element e 1\nproperty int s\nproperty list int int l\nend_header\n7 1 8\n",
               [](PlyFile* file) {
                 // Asks for the scalar as a list and for the list as a scalar. Both requests are
                 // refused with a warning.
                 const PlyProperty requests[] = {{"s", 0, PLY_INT, 0, 1, 0, PLY_INT, 8},
                                                 {"l", 0, PLY_INT, 12}};
                 testing::internal::CaptureStderr();
                 ply_get_element_setup(file, "e", 2, requests);
                 EXPECT_EQ(testing::internal::GetCapturedStderr(),
                           "Warning:  Can't find property 's' in element 'e'\n"
                           "Warning:  Can't find property 'l' in element 'e'\n");
                 std::array<int, 4> record{};
                 ply_get_element(file, record.data());
                 // The values 7, 1 and 8 are read past without being stored, so the record keeps
                 // its zeros.
                 EXPECT_EQ(record, (std::array<int, 4>{}));
                 EXPECT_EXIT(ply_get_element_setup(file, "x", 0, nullptr),
                             testing::ExitedWithCode(255), "can't find element 'x'");
               });
}

TEST_F(PlyReader, TheExtraRecordIsAlignedWithoutGaps) {
  const std::string header =
      "element e 0\nproperty double a\nproperty uchar b\nproperty list uchar float c\nproperty "
      "short d\n";
  withOpenFile(ASCII + header, [](PlyFile* file) {
    PlyExtraPropertySet* set = ply_get_other_properties(file, "e", 0);
    PlyProperty** p = set->properties;
    constexpr int P = sizeof(void*);
    // Larger members come first: the double at 0, the list pointer at 8, the short behind it, then
    // the two single bytes. Each offset is thus a multiple of its member's size without padding
    // between them. The count of the list is placed apart from its pointer, as the last byte.
    EXPECT_EQ((std::array{p[0]->offset, p[2]->offset, p[3]->offset, p[1]->offset,
                          p[2]->count_offset, set->record_size}),
              (std::array{0, 8, 8 + P, 10 + P, 11 + P, 12 + P}));
    // The set belongs to the caller and has to be released here.
    freeExtraPropertySet(set);
  });
}

}  // namespace
