/*
 * xmultilang.h - label texts for a host application, by numeric label ID.
 *
 * The library exports one function, Initial_XML. Each call reads the label
 * file "Initial.xml" in the process's current directory (at the moment of the
 * call), looks the label ID up and copies its text into the caller's buffer.
 * Nothing is cached and no state survives between calls, so an edited label
 * file or a changed current directory is seen by the next call.
 *
 * Usable from C and C++. Link with xmultilang.lib (Windows import library) or
 * -lxmultilang, or load the library at run time (LoadLibrary/GetProcAddress,
 * dlopen/dlsym) and call through an XMultiLangInitialXmlFn pointer.
 */
#ifndef XMULTILANG_H
#define XMULTILANG_H

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdbool.h>
#include <stdint.h>
#if defined(_WIN32)
#include <stddef.h>
#else
#include <uchar.h>
#endif
#endif

/* One UTF-16 code unit. Every length and capacity below counts these units,
 * so a character outside the Basic Multilingual Plane counts as two. */
#if defined(_WIN32)
typedef wchar_t xmultilang_unit;
#else
typedef char16_t xmultilang_unit;
#endif

/* Calling convention of the export: cdecl on 32-bit Windows (the caller pops
 * the arguments); the platform's only convention elsewhere. */
#if defined(_WIN32)
#define XMULTILANG_CALL __cdecl
#else
#define XMULTILANG_CALL
#endif

#if defined(XMULTILANG_BUILDING)
#if defined(_WIN32)
#define XMULTILANG_API
#else
#define XMULTILANG_API __attribute__((visibility("default")))
#endif
#elif defined(_WIN32)
#define XMULTILANG_API __declspec(dllimport)
#else
#define XMULTILANG_API
#endif

/* The host's buffer must hold at least this many units: the longest text
 * handed out (99 units) and its terminator. */
#define XMULTILANG_TEXT_CAPACITY 100

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Initial_XML - copy the text of one label into the host's buffer.
 *
 *   wzOut     the host's buffer, at least XMULTILANG_TEXT_CAPACITY units,
 *             owned by the host. Receives the label text, zero-terminated;
 *             an empty text when the ID is unknown. Units after the
 *             terminator are left as they were. A text longer than 99 units
 *             is cut to its longest prefix of at most 99 units that does not
 *             split a surrogate pair. NULL: nothing is read or written and
 *             the result is false.
 *   nReserved not read; pass 0.
 *   nLabelID  the label ID, any signed 32-bit value (0 and negative IDs are
 *             ordinary IDs).
 *
 * Result: true when wzOut now holds a non-empty text. The result is ONE BYTE
 * (C99 bool, C++ bool): only the low byte of the return register is set, so
 * declare it as a one-byte boolean (C# [return: MarshalAs(UnmanagedType.I1)],
 * Delphi ByteBool), never as a 32-bit integer or BOOL.
 *
 * A label ID that the file does not define also writes the line
 * "CXMultiLang::getText - ID:<id> not found.\n" to the debug output channel
 * (OutputDebugString on Windows, standard error elsewhere).
 *
 * Never raises, never aborts, never shows a dialog; safe to call from any
 * thread (calls share nothing but the process's current directory).
 */
XMULTILANG_API bool XMULTILANG_CALL Initial_XML(xmultilang_unit* wzOut, int32_t nReserved,
                                                int32_t nLabelID);

/* The export's type, for hosts that resolve it at run time. */
typedef bool(XMULTILANG_CALL* XMultiLangInitialXmlFn)(xmultilang_unit* wzOut, int32_t nReserved,
                                                      int32_t nLabelID);

#ifdef __cplusplus
}
#endif

#endif /* XMULTILANG_H */
