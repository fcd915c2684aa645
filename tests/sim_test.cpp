// vantrel-sim's verdicts and its instruction count.
#include <gmock/gmock.h>

#include "image/elf.h"
#include "image/files.h"
#include "image/process.h"
#include "tests/rig.h"
#include "tests/streams.h"

namespace vantrel {
namespace {

// b . behind an instruction that should fault: running on into the RAM's fill would fault too.
constexpr uint32_t kPark = 0x1000ffff;

Bytes bare(std::initializer_list<uint32_t> code) { return wrap_raw_image(machine_code(code)); }

Bytes carrying(std::initializer_list<uint32_t> code) { return image_with(machine_code(code)); }

TEST(Sim, ExitsWithZeroOnlyIfTheKernelWasEntered) {
  const Bytes demo = image_with(read_file(BUILD_DIR "/mips/demo-kernel.bin"));
  const std::initializer_list<uint32_t> endless = {0, 0x1000fffe, 0};  // 1: nop; b 1b; nop
  const struct {
    Bytes file;
    int status;
    std::string out;
    const char* err;
  } cases[] = {
      {demo, 0, kBooted + "Demo kernel: a0=00000003 a1=8005f000 a2=8005f00c a3=04000000\n\r",
       "the kernel halted"},
      {carrying(endless), 0, kBooted, "the kernel was still running"},
      {carrying({0x42000020 /* wait */}), 0, kBooted, "the kernel halted"},
      {carrying({0x0000000d /* break */, kPark, 0}), 0, kBooted, "the kernel faulted"},
      {image_of({}), 1, kBadProperties, "the loader halted"},
      {bare(endless), 1, "", "the loader was still running"},
      {bare({0x3c088400 /* lui t0, 0x8400 */, 0x8d080000 /* lw t0, 0(t0) */, kPark, 0}), 1, "",
       "the loader faulted"},
      {bare({0x7d095010 /* addu.qb, a DSP instruction */, kPark, 0}), 1, "", "the loader faulted"},
      {bytes_of("text"), 1, "", "no boot image: it is not an ELF file"},
      {with_byte(demo, 5, 1), 1, "", "no boot image: it is not a 32-bit big-endian"},
      {cut_to(demo, 5000), 1, "", "no boot image: it is cut short"},
      {with_byte(demo, 27, 4), 1, "", "no boot image: its entry point"},
      {with_byte(with_byte(demo, 24, 0xf0), 64, 0xf0), 1, "", "are not in the RAM"},
  };
  const TemporaryDirectory directory;
  const std::string simulator = BUILD_DIR "/vantrel-sim";
  for (const auto& [file, status, out, err] : cases) {
    SCOPED_TRACE(err);
    write_file(directory.path() / "image", file);
    const Finished sim =
        run_program({simulator, "image", "--loader-budget", "1000000", "--kernel-budget", "100000"},
                    directory.path());
    EXPECT_EQ(sim.status, status);
    EXPECT_EQ(sim.out, out);
    EXPECT_THAT(sim.err, testing::HasSubstr(err));
  }
}

TEST(Sim, CountIncludesEveryDelaySlotAndNothingOfTheKernel) {
  Board board({});
  board.write(kLink, machine_code({
                         0x24080003,  //    li   t0, 3
                         0x2508ffff,  // 1: addiu t0, t0, -1
                         0x5500fffe,  //    bnezl t0, 1b
                         0x00000000,  //    nop, annulled the third time
                         0x08018000,  //    j    0x80060000
                         0x00000000,  //    nop
                     }));
  const Stop stop = board.run(kLink, 100);
  EXPECT_EQ(stop.reason, Stop::kHandOff);
  EXPECT_EQ(stop.instructions, 1 + 3 * 3 + 2);
}

}  // namespace
}  // namespace vantrel
