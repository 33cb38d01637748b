// ASA carriage control (print files, RECFM=FBA and VBA): the first byte of
// each record says how far to advance the paper before the record is
// printed. On the ASCII side, as POSIX asa(1) prints it, each line ends
// where the next record's control takes over: line feeds for spacing, a
// form feed for a new page, a carriage return for overprinting.
#pragma once

#include <cstddef>
#include <cstdint>

// The control bytes, in EBCDIC.
inline constexpr unsigned char kAsaSingle = 0x40;     // ' ': the next line
inline constexpr unsigned char kAsaDouble = 0xF0;     // '0': one blank line first
inline constexpr unsigned char kAsaTriple = 0x60;     // '-': two blank lines first
inline constexpr unsigned char kAsaNewPage = 0xF1;    // '1': a new page first
inline constexpr unsigned char kAsaOverprint = 0x4E;  // '+': over the line before

// EBCDIC form feed, which ASCII form feed becomes and comes from.
inline constexpr unsigned char kEbcdicFormFeed = 0x0C;

// The control bytes in one order, the first three the spacing of a line
// after none, one or two blank lines.
inline constexpr unsigned char kAsaControlBytes[] = {kAsaSingle, kAsaDouble, kAsaTriple, kAsaNewPage,
                                                     kAsaOverprint};

// The control byte of a line that follows `blank_lines` blank lines, at the
// start of a new page or not. Up to two blank lines fold into the control
// ('0', '-'); `blank_lines` keeps those that do not, to be written before
// the line as records of their own (' ', empty). A new page folds none.
inline unsigned char AsaLineControl(bool new_page, std::uint64_t& blank_lines) {
    if (new_page) return kAsaNewPage;
    const std::uint64_t folded = blank_lines < 2 ? blank_lines : 2;
    blank_lines -= folded;
    return kAsaControlBytes[folded];
}

// Starts the first record of a line of `size` bytes at `data`: a form feed
// at its start makes it a new page and is taken off. Calls write_blank()
// for each blank line before it that does not fold into its control, and
// returns the control; 0 when write_blank() fails.
template <typename WriteBlank>
unsigned char StartAsaLine(const unsigned char*& data, std::size_t& size, std::uint64_t& blank_lines,
                           WriteBlank write_blank) {
    const bool new_page = size > 0 && data[0] == kEbcdicFormFeed;
    if (new_page) {
        ++data;
        --size;
    }
    const unsigned char control = AsaLineControl(new_page, blank_lines);
    for (; blank_lines > 0; --blank_lines) {
        if (!write_blank()) return 0;
    }
    return control;
}

// "... is no ASA control byte (' ', '0', '-', '1' or '+')": for messages.
inline constexpr char kAsaControls[] = "' ', '0', '-', '1' or '+'";
