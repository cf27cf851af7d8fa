// The OS/2 video, keyboard and base services the programs call, with their
// platform names and records. Our platform layer stands behind them.
#pragma once

#include <cstdint>

#include "display/video_pointer.hpp"

using USHORT = std::uint16_t;
using ULONG = std::uint32_t;
using UCHAR = std::uint8_t;
using BYTE = std::uint8_t;
using APIRET = std::uint32_t;
using HVIO = std::uint16_t;
using HKBD = std::uint16_t;
using SEL = std::uint16_t;

#pragma pack(push, 1)
struct VIOMODEINFO {
    USHORT cb;     // bytes of the record the caller filled: 12 up to vres, 13 with fmt_ID
    UCHAR fbType;  // 1: not monochrome, 2: graphics
    UCHAR color;   // bits per pixel
    USHORT col;    // text columns
    USHORT row;    // text rows
    USHORT hres;   // pixels across
    USHORT vres;   // pixels down
    UCHAR fmt_ID;  // attribute format, 0
    UCHAR attrib;
    ULONG buf_addr;
    ULONG buf_length;
    ULONG full_length;
    ULONG partial_length;
    ULONG ext_data_addr;
};

struct VIOPHYSBUF {
    ULONG pBuf;   // physical address of the buffer wanted
    ULONG cb;     // its length
    SEL asel[2];  // returned selectors, 64 KiB each
};

struct KBDINFO {
    USHORT cb;      // 10
    USHORT fsMask;  // 0x04 binary mode, 0x08 ASCII mode, 0x01/0x02 echo on/off
    USHORT chTurnAround;
    USHORT fsInterim;
    USHORT fsState;
};

struct KBDKEYINFO {
    UCHAR chChar;
    UCHAR chScan;
    UCHAR fbStatus;  // 0x40 final character, 0x02 extended code
    UCHAR bNlsShift;
    USHORT fsState;
    ULONG time;
};
#pragma pack(pop)

inline constexpr USHORT VGMT_OTHER = 0x01;
inline constexpr USHORT VGMT_GRAPHICS = 0x02;
inline constexpr USHORT IO_WAIT = 0;
inline constexpr USHORT IO_NOWAIT = 1;
inline constexpr USHORT KEYBOARD_BINARY_MODE = 0x0004;
inline constexpr USHORT KEYBOARD_ASCII_MODE = 0x0008;

// VIOCALLS
APIRET VioSetMode(VIOMODEINFO* mode, HVIO handle);
APIRET VioGetPhysBuf(VIOPHYSBUF* buffer, USHORT reserved);
APIRET VioScrLock(USHORT wait, UCHAR* status, HVIO handle);
APIRET VioScrUnLock(HVIO handle);
// KBDCALLS
APIRET KbdGetStatus(KBDINFO* info, HKBD handle);
APIRET KbdSetStatus(KBDINFO* info, HKBD handle);
APIRET KbdCharIn(KBDKEYINFO* key, USHORT wait, HKBD handle);
// DOSCALLS: a 16:16 selector:offset to a flat address; here the flat address
// of the video window is a handle that routes every store through the adapter.
video_pointer DosSelToFlat(ULONG selector_offset);
