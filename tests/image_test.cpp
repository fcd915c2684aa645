// vantrel-image and the file that it writes.
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "image/elf.h"
#include "image/files.h"
#include "image/limits.h"
#include "image/process.h"
#include "tests/rig.h"
#include "tests/streams.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using testing::HasSubstr;
using testing::ThrowsMessage;

// The expected file is laid out by hand and its offsets must add up: 84 bytes of headers and 4,012
// zeros put the raw image at 0x1000, so its 0x5f16a5 bytes end at 0x5f26a5. A change of length in
// one part moves the offsets behind it.
TEST(Image, ElfWrapperIsExactToTheByte) {
  const Bytes raw(0x5f16a5, 0x77);
  Bytes expected;
  const auto add = [&](const Bytes& more) {
    expected.insert(expected.end(), more.begin(), more.end());
  };
  // clang-format off
  add(machine_code({0x7f454c46, 0x01020100, 0, 0, 0x00020008, 1, 0x80060000, 52, 0x5f277c, 0,
                    0x00340020, 0x00010028, 0x00050004,
                    1, 0x1000, 0x80060000, 0x80060000, 0x5f16a5, 0x5f16a5, 5, 0x1000}));
  add(Bytes(4012, 0));
  add(raw);
  // Three zeros bring the symbol table to 0x5f26a8, a multiple of four. Its six entries take 96
  // bytes, which puts the strings at 0x5f2708.
  add(Bytes(3, 0));
  add(machine_code({0,  0,          0, 0,
                    0,  0x80060000, 0, 0x03000001,
                    1,  0x80060000, 0, 0x10000001,
                    9,  0x005f16a5, 0, 0x1000fff1,
                    33, 0x80060000, 0, 0x10000001,
                    58, 0x806516a5, 0, 0x10000001}));
  // The sv suffix keeps the embedded zeros in the length; a plain C string would end at the first
  // byte. The literal is split where the 81 bytes of symbol names end and the 33 bytes of section
  // names begin.
  add(bytes_of("\0startup\0_binary_loader_bin_size\0_binary_loader_bin_start\0"
               "_binary_loader_bin_end\0" "\0.symtab\0.strtab\0.shstrtab\0.text\0"sv));
  // The names end at 0x5f277a, and the ELF header states 0x5f277c for the section headers.
  add(Bytes(2, 0));
  add(machine_code({0,  0, 0, 0,          0,        0,        0, 0, 0, 0,
                    27, 1, 6, 0x80060000, 0x1000,   0x5f16a5, 0, 0, 1, 0,
                    1,  2, 0, 0,          0x5f26a8, 96,       3, 2, 4, 16,
                    9,  3, 0, 0,          0x5f2708, 81,       0, 0, 1, 0,
                    17, 3, 0, 0,          0x5f2759, 33,       0, 0, 1, 0}));
  // clang-format on
  const Bytes file = wrap_raw_image(raw);
  EXPECT_EQ(file.size(), 6'236'228);
  EXPECT_EQ(std::ranges::mismatch(file, expected).in1 - file.begin(), expected.size());
  EXPECT_EQ(wrap_raw_image(Bytes(0x5f16a8)).size(), file.size()) << "no padding where none is due";
}

TEST(Image, LimitsHoldToTheByte) {
  EXPECT_NO_THROW(check_kernel_fits(kRoom));
  EXPECT_ANY_THROW(check_kernel_fits(kRoom + 1));
  EXPECT_NO_THROW(check_image_fits(kRoom, {}, UINT32_MAX));
  // One byte too many is reported as 32, because the message counts the image rounded up to a
  // multiple of 32.
  EXPECT_THAT([] { check_image_fits(kRoom + 1, {}, UINT32_MAX); },
              ThrowsMessage<std::runtime_error>(HasSubstr("24,772,640 bytes, 32 more")));
  // The image is linked 24 MiB into the RAM: 25,165,824 + 6,231,717, rounded up to 32, is
  // 31,397,568. The zero area and the stack add 8,224, and the workspace for lc 1 and lp 2 adds 4
  // * (1846 + (768 << 3)) = 31,960. With lc 8 and lp 4 the shift is 12 and the workspace takes
  // 12,590,296 bytes.
  EXPECT_EQ(ram_needed(6'231'717, {1, 2, 2}), 31'437'752);
  EXPECT_EQ(ram_needed(6'231'717, {8, 4, 0}), 43'996'088);
  EXPECT_NO_THROW(check_image_fits(6'231'717, {}, 31'437'752));
  EXPECT_ANY_THROW(check_image_fits(6'231'717, {}, 31'437'751));
}

class Tool : public testing::Test {
 protected:
  Tool() {
    write_file(path("kernel"), kernel);
    write_file(path("image"), earlier_image);
  }

  fs::path path(const std::string& name) const { return directory.path() / name; }

  // Its temporary files go to the test's directory, where one left behind shows.
  Finished run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(),
                     {"env", "TMPDIR=" + directory.path().string(), BUILD_DIR "/vantrel-image"});
    return run_program(arguments, directory.path());
  }

  // A set makes two listings comparable, since a directory iterator promises no order.
  // Subdirectories are not entered.
  std::set<fs::path> listing() const { return {fs::directory_iterator(directory.path()), {}}; }

  // Members are initialised before the constructor's body runs, so the files it writes can use all
  // three.
  const TemporaryDirectory directory;
  const Bytes kernel = sample_kernel(0x1234);
  const Bytes earlier_image = bytes_of("an earlier image");
};

TEST_F(Tool, OddNamesGiveTheSameBootableImage) {
  // The name ends in a slash, so it denotes a directory, and what is appended below names entries
  // inside it. If a shell ran the name in the test's directory, touch would leave a file that the
  // listing shows.
  const std::string odd = "a \"b\" 'c' $(touch d) `e`; \\\n*/";
  fs::create_directory(path(odd));
  fs::copy_file(path("kernel"), path(odd + "$k"));
  fs::create_symlink("../image", path(odd + "link"));
  // This link dangles until the first run, which has to create its target.
  fs::create_symlink("new", path(odd + "$i"));
  const auto before = listing();

  const Finished first = run({"kernel", "-o", odd + "$i"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_THAT(first.out, HasSubstr("24,767,948 bytes for the kernel"));
  ASSERT_EQ(run({odd + "$k", "-o", odd + "link"}).status, 0);
  EXPECT_EQ(read_file(path(odd + "new")), read_file(path("image")));
  EXPECT_EQ(listing(), before);

  Rig rig(read_file(path("image")));
  rig.boot();
  EXPECT_EQ(rig.wire, kBooted);
  EXPECT_EQ(rig.read(kLoad, kernel.size()), kernel);
}

TEST_F(Tool, StreamStatesTheOptionsAndTheSizeAndHasNoEndMarker) {
  // The properties byte is lc + 9 * (lp + 5 * pb): the defaults 1, 2 and 2 give 109, or 0x6d, and
  // 3, 0 and 1 give 48.
  const struct {
    std::vector<std::string> arguments;
    uint8_t properties;
  } cases[] = {
      {{"kernel", "-o", "image"}, 0x6d},
      {{"kernel", "-o", "image", "--lc", "3", "--lp", "0", "--pb", "1", "--ram", "25600K"}, 48},
  };
  for (const auto& [arguments, properties] : cases) {
    ASSERT_EQ(run(arguments).status, 0);
    const Bytes raw = read_segment(read_file(path("image"))).bytes;
    const Bytes stream(raw.begin() + (address_of("stream_start") - kLink), raw.end());
    EXPECT_EQ(cut_to(stream, 13), Bytes({properties, 0, 0, 0x80, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ask_liblzma(stream).output, kernel);
    // Claiming 65,536 bytes makes the decoder read on behind the kernel's 4,660. It runs out of
    // input there, where an end marker would have led to another verdict.
    EXPECT_EQ(ask_liblzma(with_size(stream, 0x10000)).verdict, Opinion::kNeedsMoreInput);
  }
}

TEST_F(Tool, RefusalSaysWhyInOneLineAndChangesNothing) {
  write_file(path("empty"), {});
  write_file(path("elf"), wrap_raw_image(kernel));
  write_file(path("huge"), {});
  fs::resize_file(path("huge"), kRoom + 1000);
  // Nothing reads this pipe, so a tool that simply opened it for writing would hang instead of
  // refusing.
  mkfifo(path("pipe").c_str(), 0600);
  const auto before = listing();
  const struct {
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      {{"missing", "-o", "image"}, "cannot read 'missing': No such file"},
      {{".", "-o", "image"}, "cannot read '.': Is a directory"},
      {{"empty", "-o", "image"}, "is empty"},
      {{"elf", "-o", "image"}, "objcopy -O binary"},
      {{"huge", "-o", "image"}, "24,773,608 bytes, 1,000 more than the 24,772,608"},
      {{"/dev/zero", "-o", "image"}, "bytes or more; give a raw kernel of at most 24,772,608"},
      {{"kernel"}, "is required"},
      {{"kernel", "-o", "image", "--lc", "9"}, "from 0 to 8"},
      {{"kernel", "-o", "image", "--lp", "-1"}, "from 0 to 4"},
      {{"kernel", "-o", "image", "--pb", "5"}, "from 0 to 4"},
      {{"kernel", "-o", "image", "--ram", "32X"}, "'32X' is no size"},
      {{"kernel", "-o", "image", "--ram", "16M"}, "--ram 25M would do"},
      {{"kernel", "-o", "image", "--lc", "8", "--lp", "4"}, "the board has 33,554,432"},
      {{"kernel", "-o", "missing/image"}, "cannot write 'missing/image'"},
      {{"kernel", "-o", "pipe"}, "not a regular file"},
      {{"image", "-o", "./image"}, "is the kernel itself"},
  };
  for (const auto& [arguments, reason] : cases) {
    SCOPED_TRACE(reason);
    const Finished tool = run(arguments);
    EXPECT_THAT(tool.status, testing::AnyOf(1, 2));
    EXPECT_THAT(tool.err, HasSubstr(reason));
    EXPECT_EQ(std::ranges::count(tool.err, '\n'), 1);
    EXPECT_EQ(tool.out, "");
    EXPECT_EQ(read_file(path("image")), earlier_image);
    EXPECT_EQ(listing(), before);
  }
}

TEST_F(Tool, WriteThatFailsHalfWayChangesNothing) {
  const auto before = listing();
  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  // Only the soft limit drops, to 2,330 of the kernel's 4,660 bytes; the hard limit stays, so that
  // the usual soft limit can be set again below.
  const rlimit small = {kernel.size() / 2, usual.rlim_max};
  // By default this signal would kill the test; ignored, it lets the write fail with an error that
  // can be thrown.
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(replace_file(path("image"), kernel), std::system_error);
  setrlimit(RLIMIT_FSIZE, &usual);
  EXPECT_EQ(read_file(path("image")), earlier_image);
  EXPECT_EQ(listing(), before);
}

}  // namespace
}  // namespace vantrel
