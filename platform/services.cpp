// The services the programs call, each handed to the current machine.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "display/os2.hpp"
#include "display/port_io.hpp"
#include "display/runtime.hpp"
#include "display/video_pointer.hpp"
#include "platform/machine.hpp"

using platform::machine;

namespace {

// OS/2 return codes the stand-ins give.
constexpr APIRET no_error = 0;
constexpr APIRET error_vio_mode = 355;
constexpr APIRET error_vio_invalid_parms = 421;
constexpr APIRET error_kbd_invalid_length = 376;
constexpr APIRET error_kbd_read_failed = 373;

// The two 64 KiB selectors VioGetPhysBuf hands out for A0000h-BFFFFh. Only
// the first reaches the VGA window; the second maps to nothing (the 256-colour
// mode decodes A0000h-AFFFFh only), so stores through it are dropped.
constexpr SEL window_selector = 0x00A7;
constexpr SEL beyond_selector = 0x00AF;

}  // namespace

// ---- port library ------------------------------------------------------------

std::uint32_t port_in8(std::uint32_t port) {
    // The port functions take 32-bit arguments and keep only the low bits: 16 for a port, 8 or 16
    // for a value. So port_out8(0x3C8, 0x1FF) writes FFh.
    return machine().port_in8(static_cast<std::uint16_t>(port));
}
void port_out8(std::uint32_t port, std::uint32_t value) {
    machine().port_out8(static_cast<std::uint16_t>(port), static_cast<std::uint8_t>(value));
}
void port_out16(std::uint32_t port, std::uint32_t value) {
    machine().port_out16(static_cast<std::uint16_t>(port), static_cast<std::uint16_t>(value));
}
void port_wait_retrace(std::uint32_t port, std::uint32_t mask) {
    machine().port_wait_retrace(static_cast<std::uint16_t>(port), static_cast<std::uint8_t>(mask));
}
void port_out_dac(std::uint32_t port, const void* buffer, std::uint32_t count) {
    machine().port_out_dac(static_cast<std::uint16_t>(port),
                           static_cast<const std::uint8_t*>(buffer), count);
}

// ---- the video window --------------------------------------------------------

void video_pointer::store(video_pointer p, std::uint8_t value) {
    // The pointer is checked before its offset is used; a store through an invalid one is counted
    // as one dropped byte.
    if (!p.valid_) {
        machine().video_store_dropped(1);
        return;
    }
    machine().video_store(p.offset_, value);
}

std::uint8_t video_pointer::load(video_pointer p) {
    if (!p.valid_) {
        // Offset -1 tells the machine that the load came through an invalid pointer, so it still
        // decides what is read.
        return machine().video_load(-1);
    }
    return machine().video_load(p.offset_);
}

// As with memset, only the low byte of value is used. Validity is tested once, for the start; an
// invalid destination drops the whole count.
void fill_bytes(video_pointer destination, int value, std::uint32_t count) {
    if (!destination) {
        machine().video_store_dropped(count);
        return;
    }
    machine().video_fill(destination.offset(), static_cast<std::uint8_t>(value), count);
}

void copy_bytes(video_pointer destination, const void* source, std::uint32_t count) {
    if (!destination) {
        machine().video_store_dropped(count);
        return;
    }
    machine().video_copy(destination.offset(), static_cast<const std::uint8_t*>(source), count);
}

// ---- video services ----------------------------------------------------------

APIRET VioSetMode(VIOMODEINFO* mode, HVIO) {
    // The record is read up to its cb; 12 bytes reach vres. Only 320x200 with
    // 256 colours is a mode this adapter offers.
    if (!mode) {
        return error_vio_invalid_parms;
    }
    // Noted before the length check, so the length of a refused record is kept too.
    machine().last_mode_record_length = mode->cb;
    if (mode->cb < 12) {
        return error_vio_invalid_parms;
    }
    // fmt_ID lies past the first 12 bytes, so it is read only when cb says the record reaches it;
    // a 12-byte record is accepted without it.
    if (mode->fbType != (VGMT_OTHER | VGMT_GRAPHICS) || mode->color != 8 || mode->hres != 320 ||
        mode->vres != 200 || (mode->cb >= 13 && mode->fmt_ID != 0)) {
        return error_vio_mode;
    }
    machine().set_mode_13h();
    return no_error;
}

APIRET VioGetPhysBuf(VIOPHYSBUF* buffer, USHORT) {
    // The sum is taken in 64 bits because in 32 it could wrap: A0000h + FFFFFFFFh would become
    // 9FFFFh and pass. A range ending exactly at C0000h is accepted.
    if (!buffer || buffer->pBuf < 0xA0000 || buffer->cb == 0 ||
        std::uint64_t{buffer->pBuf} + buffer->cb > 0xC0000) {
        return error_vio_invalid_parms;
    }
    buffer->asel[0] = buffer->pBuf < 0xB0000 ? window_selector : beyond_selector;
    buffer->asel[1] = beyond_selector;
    return no_error;
}

APIRET VioScrLock(USHORT, UCHAR* status, HVIO) {
    // One program owns the whole screen here: the lock is always had at once.
    if (status) {
        *status = 0;
    }
    return no_error;
}

APIRET VioScrUnLock(HVIO) {
    return no_error;
}

// The selector is in the high 16 bits and the offset in the low 16: 00A70140h gives window offset
// 140h, and 00AF0010h gives 10010h, past the first 64 KiB.
video_pointer DosSelToFlat(ULONG selector_offset) {
    const auto sel = static_cast<SEL>(selector_offset >> 16);
    const auto off = static_cast<std::int32_t>(selector_offset & 0xFFFF);
    if (sel == window_selector) {
        return video_pointer::window(off);
    }
    if (sel == beyond_selector) {
        return video_pointer::window(0x10000 + off);
    }
    return video_pointer{};
}

// ---- keyboard ----------------------------------------------------------------

APIRET KbdGetStatus(KBDINFO* info, HKBD) {
    auto& kbd = machine().keyboard();
    machine().charge_keyboard_call();
    // A failing call is charged as well. fail_get_status counts the calls still to fail: at 2, the
    // next two return the read error, whatever info holds, and the third goes on to the length
    // check.
    if (kbd.fail_get_status > 0) {
        --kbd.fail_get_status;
        return error_kbd_read_failed;
    }
    if (!info || info->cb != 10) {
        return error_kbd_invalid_length;
    }
    info->fsMask = kbd.mode_mask;
    info->chTurnAround = 0x000D;
    info->fsInterim = 0;
    info->fsState = 0;
    return no_error;
}

APIRET KbdSetStatus(KBDINFO* info, HKBD) {
    machine().charge_keyboard_call();
    if (!info || info->cb != 10) {
        return error_kbd_invalid_length;
    }
    // Only the mask is kept, for KbdGetStatus to report; the record's other fields are ignored.
    machine().keyboard().mode_mask = info->fsMask;
    return no_error;
}

APIRET KbdCharIn(KBDKEYINFO* key, USHORT wait, HKBD) {
    host::KeyRecord record;
    // The null test comes first, so a call with nowhere to put the key never reaches char_in and
    // takes no key from it.
    if (!key || !machine().char_in(&record, wait == IO_WAIT)) {
        return error_kbd_read_failed;
    }
    *key = KBDKEYINFO{};
    key->chChar = record.ch;
    key->chScan = record.scan;
    key->fbStatus = record.status;
    return no_error;
}

// ---- runtime -----------------------------------------------------------------

int console_print(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass over a long text needs its own copy, made
    // beforehand.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return n;
    }
    // n leaves out the terminating null: 511 characters still fit in small, while 512 need the
    // larger buffer.
    if (static_cast<std::size_t>(n) < sizeof small) {
        machine().console_write(std::string_view(small, static_cast<std::size_t>(n)));
    } else {
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, again);
        // Drops the extra byte that held vsnprintf's null, so that exactly n characters are
        // written.
        big.resize(static_cast<std::size_t>(n));
        machine().console_write(big);
    }
    va_end(again);
    return n;
}

int grant_ports(std::uint32_t, std::uint32_t) {
    return machine().grant_ports_result;
}

void note_key_poll() {
    machine().note_key_poll();
}
