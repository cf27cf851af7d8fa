/*
 * Turns an Inspection of the machine into one JSON object, built by appending to a single string,
 * for the page's inspector. The host first copies video memory at the row length
 * memory_row_bytes() gives, then passes that view to inspection_json(), which describes its shape
 * but leaves out its pixels. Small helpers write strings, numbers and named fields. Each named
 * field ends in a comma, so the code that closes an object has to deal with the last one.
 */
#include "host/web/web_inspection.hpp"

#include <algorithm>
#include <cstdio>

#include "vga/inspect.hpp"

namespace host {

namespace {

void append_text(std::string* out, const std::string& text) {
    out->push_back('"');
    // The cast matters where char is signed: a UTF-8 byte would be negative there and be taken for
    // a control character.
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out->append(escaped);
        } else {
            out->push_back(c);
        }
    }
    out->push_back('"');
}

// Ten significant digits: whole numbers below 10,000,000,000 print exactly and without an
// exponent, and 25.175 stays 25.175.
void append_number(std::string* out, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    out->append(text);
}

// The name goes in unescaped, so it must be a plain literal. The comma at the end is always
// written.
void append_field(std::string* out, const char* name, double value) {
    out->push_back('"');
    out->append(name);
    out->append("\":");
    append_number(out, value);
    out->push_back(',');
}

}  // namespace

// At least 1, even when the registers give a row length of 0, so the view never has empty rows.
// The host and the JSON's rowBytes both use it and so agree.
int memory_row_bytes(const vga::Adapter& adapter) {
    return std::max(1, vga::displayed_area(adapter).row_bytes);
}

std::string inspection_json(const Inspection& inspection, const vga::MemoryView& memory) {
    const vga::Adapter& adapter = inspection.adapter;
    std::string out = "{";
    append_field(&out, "displayedFrames", static_cast<double>(inspection.displayed_frames));
    append_field(&out, "loopFrames", static_cast<double>(inspection.loop_frames));
    append_field(&out, "paused", inspection.time.paused ? 1 : 0);
    append_field(&out, "slowFactor", inspection.time.slow_factor);

    out.append("\"registers\":[");
    bool first = true;
    // Array elements take their comma in front, from the second on, so an empty list still gives a
    // valid [].
    for (const vga::RegisterField& field : vga::decode_registers(adapter)) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        out.append("{\"block\":");
        append_text(&out, vga::block_name(field.block));
        out.append(",\"name\":");
        append_text(&out, field.name);
        out.append(",\"title\":");
        append_text(&out, field.title);
        out.append(",\"value\":");
        append_number(&out, field.value);
        out.append(",\"meaning\":");
        append_text(&out, field.meaning);
        out.append(",\"written\":");
        // Whether the log holds a write to this field's register, looked up by block and index.
        out.append(vga::written(inspection.log, field.block, field.index) ? "true" : "false");
        out.push_back('}');
    }
    out.append("],");

    const vga::DisplayedArea area = vga::displayed_area(adapter);
    out.append("\"area\":{");
    append_field(&out, "start", area.start);
    append_field(&out, "rowBytes", area.row_bytes);
    append_field(&out, "widthBytes", area.width_bytes);
    append_field(&out, "rows", area.rows);
    append_field(&out, "splitRows", area.split_rows);
    append_field(&out, "width", area.width_pixels);
    append_field(&out, "height", area.height_pixels);
    // Overwrites the last field's comma with the closing brace, as JSON allows no trailing comma;
    // it relies on at least one append_field() just before.
    out.back() = '}';
    out.push_back(',');

    out.append("\"memory\":{");
    append_field(&out, "width", memory.width);
    append_field(&out, "height", memory.height);
    append_field(&out, "chained", memory.chained ? 1 : 0);
    append_field(&out, "rowBytes", memory_row_bytes(adapter));
    // -1: no store in the last beam frame.
    const bool stored = inspection.log.any_store();
    // Without a store the log's bounds mean nothing, so both fields say -1, which no real offset
    // can be.
    append_field(&out, "lowestStore",
                 stored ? static_cast<double>(inspection.log.lowest_store) : -1);
    append_field(&out, "highestStore",
                 stored ? static_cast<double>(inspection.log.highest_store) : -1);
    append_field(&out, "textMode", adapter.text_mode() ? 1 : 0);
    out.back() = '}';
    out.push_back(',');

    const vga::TimingSummary t = vga::summarise_timing(adapter.timing());
    out.append("\"timing\":{");
    append_field(&out, "dotClockMhz", t.dot_clock_mhz);
    append_field(&out, "dotsPerLine", t.dots_per_line);
    append_field(&out, "totalLines", t.total_lines);
    append_field(&out, "displayWidth", t.display_width);
    append_field(&out, "displayLines", t.display_lines);
    append_field(&out, "lineKhz", t.line_khz);
    append_field(&out, "frameHz", t.frame_hz);
    out.back() = '}';
    out.push_back(',');

    // The DAC's 256 colours, 6 bits a component, as six hex digits each.
    out.append("\"palette\":\"");
    for (const vga::Rgb& c : adapter.dac().colours) {
        char hex[8];
        // Components stay in the DAC's 0 to 63 and are not widened to 8 bits: red 63, green 0,
        // blue 21 gives 3f0015.
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", c.r, c.g, c.b);
        out.append(hex);
    }
    out.append("\",");

    out.append("\"writes\":");
    append_number(&out, static_cast<double>(inspection.log.writes.size()));
    out.append(",\"stores\":");
    append_number(&out, static_cast<double>(inspection.log.store_count()));
    out.append(",\"keyBuffer\":[");
    first = true;
    for (const Inspection::Key& k : inspection.key_buffer) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        // Each waiting key is a pair, character then scan code, in the buffer's order.
        char key[24];
        std::snprintf(key, sizeof key, "[%u,%u]", k.character, k.scan);
        out.append(key);
    }
    out.append("]}");
    return out;
}

}  // namespace host
