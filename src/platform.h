// The services the library needs of its platform. One implementation file
// per platform (platform_posix.cpp, platform_win32.cpp), chosen by the build;
// nothing else in the library knows which platform it runs on.
//
// Every buffer is the caller's, with its capacity (terminator included)
// passed alongside. Nothing writes past a capacity, and every text written is
// zero-terminated by the implementation itself from the count it computed.
#ifndef XMULTILANG_PLATFORM_H
#define XMULTILANG_PLATFORM_H

#include <cstddef>
#include <cstdio>

namespace xmultilang::platform {

// Separator between the current directory and the file name.
extern const char16_t kPathSeparator;

// Writes the process's current directory, an absolute path without a
// trailing separator (except for a root), zero-terminated UTF-16, into
// wzBuffer. Returns its length in units, or 0 when the platform cannot
// deliver it or it does not fit nCapacity with its terminator; wzBuffer then
// holds the empty text.
std::size_t currentDirectory(char16_t* wzBuffer, std::size_t nCapacity);

// Converts the zero-terminated path into the narrow encoding by which the XML
// parser opens files (the ANSI code page on Windows, UTF-8 elsewhere).
// Returns the bytes written, terminator included, or 0 when the path does not
// convert or does not fit; szPath then holds the empty text.
std::size_t pathToNarrow(const char16_t* wzPath, char* szPath, std::size_t nCapacity);

// Converts zero-terminated UTF-8 into UTF-16, alike on every platform: each
// maximal ill-formed subpart (utf8_sequence.h) becomes one U+FFFD, and
// nothing else is lost. Returns the units written, terminator included, or 0
// when szText is null or the result and its terminator need more than
// nCapacity units; wzBuffer then holds the empty text.
std::size_t utf8ToUtf16(const char* szText, char16_t* wzBuffer, std::size_t nCapacity);

// The first byte c of the nBytes at p, or null: the C library's memchr, or
// where the C run time's memchr takes the bytes one by one (Windows), a
// search eight bytes at a time. Reads no byte beyond the nBytes.
const char* findByte(const char* p, std::size_t nBytes, char c);

// Opens the file named by szPath (narrow, as pathToNarrow gives it) for
// reading in binary mode, as the C run time's fopen does; null when it
// cannot be opened. On Windows an open refused for a sharing violation, as
// happens for an instant while another process replaces the file, is tried
// again for a few milliseconds.
std::FILE* openFile(const char* szPath);

// Memory for the arena of one call, in large chunks, past any replacement of
// the allocation functions by the host: nBytes, a multiple of
// kChunkGranularity, aligned to a 4096-byte page at least; null when there
// is none. From the C library's own allocator on Linux, from the process
// heap (HeapAlloc) on Windows. releaseChunk gives back exactly what
// allocateChunk gave. Chunks up to kLargestKeptChunk bytes stay with the
// allocator when released and serve the next call without the system's
// help; larger ones are mapped and unmapped every time (each page faulted
// in anew).
constexpr std::size_t kChunkGranularity = 65536;
extern const std::size_t kLargestKeptChunk;
void* allocateChunk(std::size_t nBytes);
void releaseChunk(void* pChunk, std::size_t nBytes);

// The calling thread's current arena (arena.hpp), as an untyped pointer;
// null on a thread that has none. The library's one piece of state beyond a
// call: a thread-local pointer, set for the length of a call and put back
// after it (a thread_local on POSIX; a TLS slot, TlsGetValue, on Windows,
// where the compiler's thread_local takes a function call and a lookup).
void* threadArena();
void setThreadArena(void* pArena);

// Sends one zero-terminated line to the debug output channel
// (OutputDebugStringW on Windows, one write to standard error elsewhere).
void debugOutput(const char16_t* wzLine);

}  // namespace xmultilang::platform

#endif
