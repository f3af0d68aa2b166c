#pragma once
// Reads the string table's sources (res/StringIds.h and res/lang/*.rc) as the resource
// compiler sees them, for the checks over every language. Texts are kept as code points;
// their length on Windows is counted in UTF-16 units.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace StringTable {

inline const std::filesystem::path ResourceFolder = std::filesystem::path(VANTLE_SOURCE_DIR) / "res";

struct Language {
    std::string file;                            // such as "de.rc"
    std::string tag;                             // the LANGUAGE line's two names
    std::map<std::string, std::u32string> texts; // by the text's name
    std::vector<std::string> duplicates;         // names given more than once
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline std::u32string Decode(const std::string& utf8) {
    std::u32string text;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        text += c;
        i += length;
    }
    return text;
}

inline std::string Encode(const std::u32string& text) {
    std::string utf8;
    for (const char32_t c : text) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

inline std::size_t Utf16Units(const std::u32string& text) {
    std::size_t units = 0;
    for (const char32_t c : text)
        units += c >= 0x10000 ? 2 : 1;
    return units;
}

// The resource compiler's escapes: "" is a quote, \n a line break, \t a tab, \\ a backslash.
inline std::u32string Unescape(const std::u32string& quoted) {
    std::u32string text;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        const char32_t next = i + 1 < quoted.size() ? quoted[i + 1] : 0;
        if (quoted[i] == U'"' && next == U'"') {
            text += U'"';
            ++i;
        } else if (quoted[i] == U'\\' && (next == U'n' || next == U't' || next == U'\\')) {
            text += next == U'n' ? U'\n' : next == U't' ? U'\t' : U'\\';
            ++i;
        } else {
            text += quoted[i];
        }
    }
    return text;
}

// The names and numbers of res/StringIds.h.
inline std::map<std::string, int> Ids() {
    std::map<std::string, int> ids;
    const std::regex define(R"(#define\s+(IDS_\w+)\s+(\d+))");
    std::istringstream lines(ReadFile(ResourceFolder / "StringIds.h"));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, define))
            ids[match[1]] = std::stoi(match[2]);
    }
    return ids;
}

inline Language Read(const std::string& file) {
    Language language{.file = file, .tag = {}, .texts = {}, .duplicates = {}};
    const std::regex tag(R"(^LANGUAGE\s+(\w+)\s*,\s*(\w+))");
    const std::regex entry(R"re(^\s+(IDS_\w+)\s*,\s*"(.*)"\s*$)re");
    std::istringstream lines(ReadFile(ResourceFolder / "lang" / file));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, tag)) {
            language.tag = match[1].str() + ", " + match[2].str();
        } else if (std::regex_match(line, match, entry)) {
            if (language.texts.contains(match[1]))
                language.duplicates.push_back(match[1]);
            language.texts[match[1]] = Unescape(Decode(match[2]));
        }
    }
    return language;
}

// The files Strings.rc includes, in its order.
inline std::vector<std::string> IncludedFiles() {
    std::vector<std::string> files;
    const std::regex include(R"re(#include\s+"lang/([^"]+)")re");
    std::istringstream lines(ReadFile(ResourceFolder / "Strings.rc"));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, include))
            files.push_back(match[1]);
    }
    return files;
}

// Numbers from this one on are the same in every language and stand in Neutral.rc.
inline constexpr int FirstNeutralId = 4000;

} // namespace StringTable
