// The label file format and the library's fixed capacities, in one place.
// The library, labeltool, the tests and the benchmarks all read these.
#ifndef XMULTILANG_LABEL_FORMAT_H
#define XMULTILANG_LABEL_FORMAT_H

#include <cstddef>

namespace xmultilang {

// File name of the label file, looked for in the current directory.
inline constexpr char16_t kLabelFileName[] = u"Initial.xml";
inline constexpr std::size_t kLabelFileNameLength = sizeof(kLabelFileName) / sizeof(char16_t) - 1;

// Path buffers: units (UTF-16) or bytes (narrow), terminator included.
inline constexpr std::size_t kPathCapacity = 260;
// The longest current directory that still fits: separator, file name and
// terminator take the other 13 units.
inline constexpr std::size_t kMaxDirectoryLength = kPathCapacity - 1 - kLabelFileNameLength - 1;

// Conversion buffer of one label text: at most 259 units are stored.
inline constexpr std::size_t kTextCapacity = 260;
// Text handed to the host: at most 99 units and the terminator.
inline constexpr std::size_t kOutCapacity = 100;
// One diagnostic line.
inline constexpr std::size_t kMessageCapacity = 100;

// The document's root element and the first label element.
inline constexpr char kRootName[] = "SingleLang";
inline constexpr char kFirstLabelName[] = "Lang";

// The label attributes, in order of precedence: on one element the first of
// these whose value reads as an integer gives the label ID.
inline constexpr std::size_t kLabelAttributeCount = 59;
inline constexpr const char* kLabelAttributes[kLabelAttributeCount] = {
    "IO_Type", "Decive_Port", "Write_Port", "Read_Port", "Decive_Name", "Cash_Drawer_Type",
    "Cash_Drawer1",
    "Cash_Drawer1_Action1", "Cash_Drawer1_Action2", "Cash_Drawer1_Action3",
    "Cash_Drawer1_Action4", "Cash_Drawer1_Action5", "Cash_Drawer1_Action6",
    "Cash_Drawer1_Action7", "Cash_Drawer1_Action8", "Cash_Drawer1_Action9",
    "Cash_Drawer1_Action10", "Cash_Drawer1_Action11", "Cash_Drawer1_Action12",
    "Cash_Drawer1_Action13", "Cash_Drawer1_Action14", "Cash_Drawer1_Action15",
    "Cash_Drawer1_Action16", "Cash_Drawer1_Action17", "Cash_Drawer1_Action18",
    "Cash_Drawer1_Action19", "Cash_Drawer1_Action20",
    "Cash_Drawer2",
    "Cash_Drawer2_Action1", "Cash_Drawer2_Action2", "Cash_Drawer2_Action3",
    "Cash_Drawer2_Action4", "Cash_Drawer2_Action5", "Cash_Drawer2_Action6",
    "Cash_Drawer2_Action7", "Cash_Drawer2_Action8", "Cash_Drawer2_Action9",
    "Cash_Drawer2_Action10", "Cash_Drawer2_Action11", "Cash_Drawer2_Action12",
    "Cash_Drawer2_Action13", "Cash_Drawer2_Action14", "Cash_Drawer2_Action15",
    "Cash_Drawer2_Action16", "Cash_Drawer2_Action17", "Cash_Drawer2_Action18",
    "Cash_Drawer2_Action19", "Cash_Drawer2_Action20",
    "Cash_Drawer1_Status1", "Cash_Drawer1_Status2", "Cash_Drawer2_Status1", "Cash_Drawer2_Status2",
    "SMBUS", "WatchDog", "Hardware_Monitor", "HardwareV", "CashDrawer_inverse", "id",
    "IBUTTON_COM",
};

// The deepest nesting of elements that a label file may have; the root
// element is at depth 1, its label elements at depth 2. The parser builds and
// frees its tree recursively, one stack frame per level (about 225 bytes per
// level to parse and 100 to free on x86-64), so nesting is what decides how
// much of the calling thread's stack a load takes. A deeper file is refused
// and reads as an unreadable file: the loader checks the nesting before the
// parse, or in a call holds the parse to a bound of stack and checks the tree
// it built (document.hpp). A thread with the 1 MiB stack of a Windows thread
// survives about 4,600 levels on x86-64 and
// about 5,400 in a 32-bit Windows build without optimisation (6,500 with);
// 256 levels take about 60 KB, leaving room for the host's own frames and
// for other compilers.
inline constexpr std::size_t kMaxNestingDepth = 256;

// The one diagnostic line of a missed lookup.
inline constexpr char kNotFoundFormat[] = "CXMultiLang::getText - ID:%d not found.\n";

}  // namespace xmultilang

#endif
