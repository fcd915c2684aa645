// The loader against streams that our tool would not write.
#include <gmock/gmock.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>

#include "tests/rig.h"
#include "tests/streams.h"

namespace vantrel {
namespace {

const Bytes kKernel = sample_kernel(600);
const Bytes kPlain = foreign_stream(kKernel, EndMarker::kNo);
const Bytes kMarked = foreign_stream(kKernel, EndMarker::kYes);

// While every probability is still one half, the top bits of the code spell the first symbol.
Bytes starting_with_bits(uint8_t bits) {
  // The range coder's data starts with a zero byte, then come the bits, and zeros up to 64 bytes
  // keep the input from running out before the fault. A leading 10 is a match, 1100 a short repeat
  // and 1101 a long one, none of which has a byte to copy yet.
  Bytes stream = cut_to(kPlain, 13);
  stream.insert(stream.end(), {0, bits});
  stream.resize(64);
  return stream;
}

// The case with a bad byte and size 0 shows that the properties are judged first; 225 is 9 * 5 *
// 5, one above the largest valid byte. In the last case the encoder knows the history xyz!, so the
// second part, !abcdefgh, can match at a distance of 9, which from offset 8 reaches one byte
// before the kernel's start.
TEST(Stream, EachFaultHaltsWithItsMessage) {
  const struct {
    const char* fault;
    Bytes stream;
    const std::string& wire;
  } cases[] = {
      {"no stream", {}, kBadProperties},
      {"header cut", cut_to(kPlain, 12), kBadProperties},
      {"properties 225", with_byte(kPlain, 0, 225), kBadProperties},
      {"properties 255 and size 0", with_size(with_byte(kPlain, 0, 255), 0), kBadProperties},
      {"size 0", with_size(kMarked, 0), kBadSize},
      {"size only in the high half", with_size(kMarked, 1ULL << 32), kBadSize},
      {"size one above the room", with_size(kMarked, kRoom + 1), kBadSize},
      {"size unstated", with_size(kMarked, UINT64_MAX), kBadSize},
      {"no data", cut_to(kPlain, 13), kDataError},
      {"one byte of data", cut_to(kPlain, 14), kDataError},
      {"four bytes of data", cut_to(kPlain, 17), kDataError},
      {"last byte cut", cut_to(kPlain, kPlain.size() - 1), kDataError},
      {"early marker cut", with_size(cut_to(kMarked, kMarked.size() - 1), 601), kDataError},
      {"size beyond the content", with_size(kPlain, 5000), kDataError},
      {"match first", starting_with_bits(0b1000'0001), kDataError},
      {"short repeat first", starting_with_bits(0b1100'0001), kDataError},
      {"long repeat first", starting_with_bits(0b1101'0001), kDataError},
      {"match one byte before the start",
       foreign_stream(bytes_of("abcdefgh!abcdefgh"), EndMarker::kNo, {0, 0, 0}, bytes_of("xyz!")),
       kDataError},
  };
  for (const auto& [fault, stream, wire] : cases) {
    SCOPED_TRACE(fault);
    Rig rig(image_of(stream));
    rig.boot();
    EXPECT_EQ(rig.wire, wire);
  }
}

// The loader goes by the low half of the size and takes an early end marker as the end, so 700
// stated bytes may yield 600.
TEST(Stream, HarmlessOdditiesBootThoughLiblzmaRejectsThem) {
  Bytes far = sample_kernel(6000);
  // The last 100 bytes repeat the first, 5,900 bytes back, so that a match can reach further than
  // the dictionary size in the header allows.
  std::copy_n(far.begin(), 100, far.end() - 100);
  // A match has at most 273 bytes, so one literal and one long match cover most of this run, and a
  // size of 99 ends inside that match.
  const Bytes run(300, 'r');
  const struct {
    const char* oddity;
    Bytes stream;
    Bytes written;
  } cases[] = {
      {"first data byte not zero", with_byte(kPlain, 13, 0xff), kKernel},
      {"high half of the size set", with_byte(kPlain, 9, 1), kKernel},
      {"dictionary size 0, match to the first byte",
       with_byte(foreign_stream(far, EndMarker::kNo), 3, 0), far},
      {"size ends inside a match", with_size(foreign_stream(run, EndMarker::kNo), 99),
       cut_to(run, 99)},
      {"marker behind the content cut", cut_to(kMarked, kMarked.size() - 1), kKernel},
      {"marker early", with_size(kMarked, 700), kKernel},
      {"marker early, size fills the room", with_size(kMarked, kRoom), kKernel},
      {"marker first", with_size(foreign_stream({}, EndMarker::kYes), 1), {}},
      {"marker early, range coder off zero",
       with_size(with_byte(kMarked, kMarked.size() - 1, kMarked.back() | 1), 700), kKernel},
  };
  for (const auto& [oddity, stream, written] : cases) {
    SCOPED_TRACE(oddity);
    EXPECT_NE(ask_liblzma(stream).verdict, Opinion::kAccepted);
    Rig rig(image_of(stream));
    // Read before the boot, this holds what the memory contains by then. With the content copied
    // over its front, the 200 bytes behind reveal a write past the end.
    Bytes expected = rig.read(kLoad, written.size() + 200);
    std::ranges::copy(written, expected.begin());
    rig.boot();
    EXPECT_EQ(rig.wire, kBooted);
    EXPECT_EQ(rig.read(kLoad, expected.size()), expected);
  }
}

Bytes random_stream(uint32_t seed) {
  std::mt19937 random(seed);
  const auto below = [&](size_t bound) { return static_cast<int>(random() % bound); };
  const int lc = below(5);
  // Braces evaluate from left to right, so a seed gives the same draws whatever the compiler.
  const LzmaProperties properties = {lc, below(5 - lc), below(5)};  // liblzma keeps lc + lp <= 4.
  // Drawing the bound first favours small kernels, while 16 << 10 still allows up to 16,384 bytes.
  const size_t size = 1 + below(size_t{16} << below(11));
  const auto marker = static_cast<EndMarker>(below(2));
  Bytes stream = foreign_stream(sample_kernel(size, seed), marker, properties);

  switch (below(7)) {
    case 0:
      return cut_to(stream, below(stream.size()));
    case 1:
      return cut_to(stream, stream.size() - 1 - below(8));
    case 2:
    case 3:
      for (int flips = 1 + below(3); flips > 0; --flips) {
        const int bit = below(stream.size() * 8);
        stream[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
      }
      return stream;
    case 4:
      // This is from 8 below to 8 above the true size. For a kernel shorter than 8 bytes it may
      // wrap to a huge number, whose low half is above the room.
      return with_size(stream, size - 8 + below(17));
    case 5:
      // The shift binds before the exclusive or. Bits 32 to 35 fall into the high half, which the
      // loader ignores.
      return with_size(stream, size ^ uint64_t{1} << below(36));
    default:
      return stream;
  }
}

TEST(Stream, DamagedForeignStreamsBootAsLiblzmaReadsThemOrHalt) {
  const char* wanted = std::getenv("VANTREL_STREAMS");
  if (wanted == nullptr) wanted = "200";
  ASSERT_THAT(wanted, testing::MatchesRegex("[1-9][0-9]*"));
  const auto count = static_cast<uint32_t>(std::stoul(wanted));
  std::map<std::string, int> ends;
  int accepted = 0;
  // The loop stops after the first failing seed, which the trace names, so that it can be
  // repeated.
  for (uint32_t seed = 0; seed < count && !HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Bytes stream = random_stream(seed);
    Rig rig(image_of(stream));
    rig.boot();
    ++ends[rig.wire];

    if (!has_valid_properties(stream)) {
      EXPECT_EQ(rig.wire, kBadProperties);
    } else if (!is_valid_size(stated_size(stream))) {
      EXPECT_EQ(rig.wire, kBadSize);
    } else {
      // This comes after the size check because ask_liblzma() allocates as many bytes as the
      // header states.
      const Opinion opinion = ask_liblzma(stream);
      accepted += opinion.verdict == Opinion::kAccepted ? 1 : 0;
      // Where liblzma rejects a stream we may be more lenient, but never differ on a byte.
      EXPECT_TRUE(rig.wire == kBooted
                      ? opinion.verdict != Opinion::kNeedsMoreInput
                      : rig.wire == kDataError && opinion.verdict != Opinion::kAccepted)
          << "liblzma's verdict is " << opinion.verdict << " and the console shows " << rig.wire;
      // The bytes that liblzma wrote before it rejected a stream count too, and the loader's must
      // equal them.
      if (rig.wire == kBooted) {
        EXPECT_EQ(rig.read(kLoad, opinion.output.size()), opinion.output);
      }
    }
  }
  std::cout << count << " streams: " << ends[kBooted] << " booted (liblzma accepts " << accepted
            << "), " << ends[kDataError] << " data errors, " << ends[kBadSize] << " bad sizes, "
            << ends[kBadProperties] << " bad properties\n";
}

}  // namespace
}  // namespace vantrel
