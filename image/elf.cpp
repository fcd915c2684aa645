#include "image/elf.h"

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "board/board.h"

namespace vantrel {
namespace {

using namespace std::string_view_literals;

constexpr uint32_t kSegmentOffset = 0x1000;
constexpr auto kSectionNames = "\0.symtab\0.strtab\0.shstrtab\0.text\0"sv;
constexpr auto kSymbolNames =
    "\0startup\0_binary_loader_bin_size\0_binary_loader_bin_start\0_binary_loader_bin_end\0"sv;
constexpr uint32_t kSymbolCount = 6;
constexpr uint32_t kFirstGlobalSymbol = 2;

enum Section : uint16_t { kNull, kText, kSymtab, kStrtab, kShstrtab, kSectionCount };

uint32_t align_to_word(size_t offset) { return static_cast<uint32_t>(offset + 3) & ~3U; }

uint32_t offset_in(std::string_view table, std::string_view name) {
  return static_cast<uint32_t>(table.find(name));
}

void append_words(Bytes& file, std::initializer_list<uint32_t> words) {
  for (const uint32_t word : words) append_big_endian(file, word);
}

void append_halves(Bytes& file, std::initializer_list<uint16_t> halves) {
  for (const uint16_t half : halves) append_big_endian(file, half, 2);
}

void append_symbol(Bytes& file, std::string_view name, uint32_t value, uint8_t info,
                   uint16_t section) {
  append_words(file, {offset_in(kSymbolNames, name), value, 0});
  file.insert(file.end(), {info, STV_DEFAULT});
  append_halves(file, {section});
}

void append_section(Bytes& file, std::string_view name, const Elf32_Shdr& header) {
  append_words(file, {offset_in(kSectionNames, name), header.sh_type, header.sh_flags,
                      header.sh_addr, header.sh_offset, header.sh_size, header.sh_link,
                      header.sh_info, header.sh_addralign, header.sh_entsize});
}

ByteView slice(ByteView file, uint64_t offset, uint64_t length) {
  if (offset + length > file.size()) throw std::runtime_error("it is cut short");
  return file.subspan(offset, length);
}

}  // namespace

bool is_elf(ByteView file) {
  return file.size() >= SELFMAG && std::equal(ELFMAG, &ELFMAG[SELFMAG], file.begin());
}

Bytes wrap_raw_image(ByteView raw_image) {
  constexpr uint32_t kAddress = KERNEL_LOAD_ADDRESS;
  constexpr uint32_t kSymtabSize = kSymbolCount * sizeof(Elf32_Sym);
  const auto size = static_cast<uint32_t>(raw_image.size());
  const uint32_t symtab = align_to_word(kSegmentOffset + size);
  const uint32_t strtab = symtab + kSymtabSize;
  const uint32_t shstrtab = strtab + uint32_t{kSymbolNames.size()};
  const uint32_t section_headers = align_to_word(shstrtab + kSectionNames.size());

  Bytes file = {ELFMAG0, ELFMAG1, ELFMAG2, ELFMAG3, ELFCLASS32, ELFDATA2MSB, EV_CURRENT};
  file.resize(EI_NIDENT);
  append_halves(file, {ET_EXEC, EM_MIPS});
  append_words(file, {EV_CURRENT, kAddress, sizeof(Elf32_Ehdr), section_headers, /*flags*/ 0});
  append_halves(file, {sizeof(Elf32_Ehdr), sizeof(Elf32_Phdr), /*segments*/ 1, sizeof(Elf32_Shdr),
                       kSectionCount, kShstrtab});
  append_words(file, {PT_LOAD, kSegmentOffset, kAddress, kAddress, size, size, PF_R | PF_X,
                      /*alignment*/ kSegmentOffset});

  file.resize(kSegmentOffset);
  file.insert(file.end(), raw_image.begin(), raw_image.end());

  file.resize(symtab);
  constexpr uint8_t kGlobal = ELF32_ST_INFO(STB_GLOBAL, STT_NOTYPE);
  append_symbol(file, "", 0, 0, SHN_UNDEF);
  append_symbol(file, "", kAddress, ELF32_ST_INFO(STB_LOCAL, STT_SECTION), kText);
  append_symbol(file, "startup", kAddress, kGlobal, kText);
  append_symbol(file, "_binary_loader_bin_size", size, kGlobal, SHN_ABS);
  append_symbol(file, "_binary_loader_bin_start", kAddress, kGlobal, kText);
  append_symbol(file, "_binary_loader_bin_end", kAddress + size, kGlobal, kText);
  file.insert(file.end(), kSymbolNames.begin(), kSymbolNames.end());
  file.insert(file.end(), kSectionNames.begin(), kSectionNames.end());

  file.resize(section_headers);
  append_section(file, "", {});
  append_section(file, ".text",
                 {.sh_type = SHT_PROGBITS,
                  .sh_flags = SHF_ALLOC | SHF_EXECINSTR,
                  .sh_addr = kAddress,
                  .sh_offset = kSegmentOffset,
                  .sh_size = size,
                  .sh_addralign = 1});
  append_section(file, ".symtab",
                 {.sh_type = SHT_SYMTAB,
                  .sh_offset = symtab,
                  .sh_size = kSymtabSize,
                  .sh_link = kStrtab,
                  .sh_info = kFirstGlobalSymbol,
                  .sh_addralign = 4,
                  .sh_entsize = sizeof(Elf32_Sym)});
  append_section(file, ".strtab",
                 {.sh_type = SHT_STRTAB,
                  .sh_offset = strtab,
                  .sh_size = kSymbolNames.size(),
                  .sh_addralign = 1});
  append_section(file, ".shstrtab",
                 {.sh_type = SHT_STRTAB,
                  .sh_offset = shstrtab,
                  .sh_size = kSectionNames.size(),
                  .sh_addralign = 1});
  return file;
}

Segment read_segment(ByteView file) {
  const auto half = [&](uint64_t offset) { return big_endian(slice(file, offset, 2)); };
  const auto word = [&](uint64_t offset) { return big_endian(slice(file, offset, 4)); };

  if (!is_elf(file)) throw std::runtime_error("it is not an ELF file");
  const ByteView identification = slice(file, 0, EI_NIDENT);
  if (identification[EI_CLASS] != ELFCLASS32 || identification[EI_DATA] != ELFDATA2MSB ||
      half(offsetof(Elf32_Ehdr, e_type)) != ET_EXEC ||
      half(offsetof(Elf32_Ehdr, e_machine)) != EM_MIPS) {
    throw std::runtime_error("it is not a 32-bit big-endian MIPS executable");
  }
  const uint64_t header = word(offsetof(Elf32_Ehdr, e_phoff));
  if (half(offsetof(Elf32_Ehdr, e_phnum)) != 1 ||
      word(header + offsetof(Elf32_Phdr, p_type)) != PT_LOAD) {
    throw std::runtime_error("it does not consist of one loadable segment");
  }
  const ByteView bytes = slice(file, word(header + offsetof(Elf32_Phdr, p_offset)),
                               word(header + offsetof(Elf32_Phdr, p_filesz)));
  return {.address = word(header + offsetof(Elf32_Phdr, p_paddr)),
          .entry = word(offsetof(Elf32_Ehdr, e_entry)),
          .bytes = {bytes.begin(), bytes.end()}};
}

}  // namespace vantrel
