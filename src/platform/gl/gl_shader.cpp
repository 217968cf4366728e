/*
 * Builds GL programs from source and, when a cache folder is set, reuses the driver's own binaries
 * from disk. A link request hashes the driver's strings and the sources into a key and tries the
 * file named after it; on a miss it compiles, links and queues a copy of the binary in memory.
 * Nothing reaches the disk until SaveNewProgramBinaries empties that queue. Folder, queue, support
 * answer and compiler flag share one static object without a lock, and changing the folder drops
 * what is still queued, so save first.
 */
#include "platform/gl/gl_shader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace mw {
namespace {

// Returns a shader the caller must delete, or 0 once the error is logged and the failed shader is
// already deleted.
GLuint Compile(GLenum type, const std::string& source, const char* owner) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string(owner) + " : shader does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A kept binary's file: this header, then the driver's bytes.
struct BinaryHeader {
    // Compared whole on load, so changing a byte here makes existing files fail the check and be
    // linked again. The struct is written as it lies in memory: a new field or another order
    // changes the file format and needs a new magic.
    char magic[8] = {'M', 'W', 'P', 'R', 'O', 'G', '1', '\0'};
    std::uint64_t key = 0;
    std::uint64_t sourceBytes = 0;  // a second check against a hash collision
    std::uint32_t format = 0;
    std::uint32_t length = 0;
};

// Holds its own copy of the bytes, so the program may be deleted before the binary is written.
struct Pending {
    std::uint64_t key;
    std::uint64_t sourceBytes;
    GLenum format;
    std::vector<char> bytes;
};

struct ProgramCache {
    std::filesystem::path folder;
    std::vector<Pending> pending;
    int supported = -1;     // unknown until a context is asked
    bool compiled = false;  // the driver's compiler ran since it was last let go
};

ProgramCache& Cache() {
    static ProgramCache cache;
    return cache;
}

// Takes the running hash and returns the next one, so several pieces chain into one key; n = 0
// gives h back unchanged. The cast keeps bytes above 127 from being sign-extended into the upper
// bits, and the product wraps at 64 bits by design.
std::uint64_t Fnv1a(std::uint64_t h, const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(text[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

// The driver's name and version are part of the key: another driver never sees these binaries.
std::uint64_t KeyOf(const std::string& header, const char* vs, const char* fs) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        if (s) h = Fnv1a(h, s, std::strlen(s));
        // Hashed even when the driver returns null, so the borders between the strings count:
        // "ab", "c" and "a", "bc" would otherwise feed the same bytes.
        h = Fnv1a(h, "\n", 1);
    }
    h = Fnv1a(h, header.data(), header.size());
    h = Fnv1a(h, vs, std::strlen(vs));
    // Without this mark, text moved from the end of the vertex source to the start of the fragment
    // source would keep the same key.
    h = Fnv1a(h, "\n--\n", 4);
    return Fnv1a(h, fs, std::strlen(fs));
}

// The folder is tested first, so a run without a cache never asks GL. The answer about binary
// formats is asked once and then holds for the whole process, also after a change of folder.
bool Caching() {
    ProgramCache& c = Cache();
    if (c.folder.empty()) return false;
#ifdef __EMSCRIPTEN__
    return false;
#else
    if (c.supported < 0) {
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        c.supported = formats > 0 ? 1 : 0;
    }
    return c.supported == 1;
#endif
}

// The key as 16 hex digits, padded with zeros: key 255 gives 00000000000000ff.bin.
std::filesystem::path FileOf(std::uint64_t key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(key));
    return Cache().folder / name;
}

// Returns a linked program the caller owns, or 0 when it must be compiled. A missing file is the
// normal first start and stays silent; a file that is there but fails is logged and removed.
GLuint LoadKept(std::uint64_t key, std::uint64_t sourceBytes, const char* owner) {
#ifdef __EMSCRIPTEN__
    return 0;
#else
    const std::filesystem::path file = FileOf(key);
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    BinaryHeader h;
    std::vector<char> bytes;
    // The read comes first in the chain, so the later tests look at a header that was filled
    // completely.
    bool whole = static_cast<bool>(in.read(reinterpret_cast<char*>(&h), sizeof h)) &&
                 std::memcmp(h.magic, BinaryHeader{}.magic, sizeof h.magic) == 0 && h.key == key &&
                 h.sourceBytes == sourceBytes && h.length > 0;
    if (whole) {
        bytes.resize(h.length);
        whole = static_cast<bool>(in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
    }
    GLuint p = 0;
    GLint ok = 0;
    if (whole) {
        p = glCreateProgram();
        glProgramBinary(p, h.format, bytes.data(), static_cast<GLsizei>(bytes.size()));
        // The link status is where GL reports whether it accepted the binary.
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
    }
    if (ok) return p;
    if (p) glDeleteProgram(p);
    Log::Info(std::string(owner) + " : the kept program " + file.filename().string() +
              " does not load; linking it again");
    // With an error code a failed removal does not throw; the rename of a later save can still
    // replace the file.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return 0;
#endif
}

// Copies the binary into the queue without touching the disk. When the driver offers none, the
// program still works and is just not kept.
void Keep(GLuint program, std::uint64_t key, std::uint64_t sourceBytes) {
#ifndef __EMSCRIPTEN__
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    Pending p{key, sourceBytes, 0, std::vector<char>(static_cast<std::size_t>(length))};
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &p.format, p.bytes.data());
    if (written <= 0) return;
    // Trimmed to what the driver wrote, because the file header takes its length from this size.
    p.bytes.resize(static_cast<std::size_t>(written));
    Cache().pending.push_back(std::move(p));
#endif
}

}  // namespace

GLuint LinkShaderProgram(const std::string& header, const char* vertexSource, const char* fragmentSource,
                         const char* owner) {
    const bool caching = Caching();
    std::uint64_t key = 0, sourceBytes = 0;
    if (caching) {
        key = KeyOf(header, vertexSource, fragmentSource);
        // The header counts twice because both stages get it. That also tells apart a shifted
        // border between header and vertex source, which the key does not see: "ab" + "c" gives 5,
        // "a" + "bc" gives 4, before the fragment source is added.
        sourceBytes = header.size() * 2 + std::strlen(vertexSource) + std::strlen(fragmentSource);
        if (GLuint kept = LoadKept(key, sourceBytes, owner)) return kept;
    }
    // Set only after the cache has missed, so a start served from kept files leaves
    // ReleaseIdleShaderCompiler nothing to do.
    Cache().compiled = true;
    GLuint v = Compile(GL_VERTEX_SHADER, header + vertexSource, owner);
    GLuint f = Compile(GL_FRAGMENT_SHADER, header + fragmentSource, owner);
    // Both stages are compiled before this test, so one run logs the errors of both; the stage
    // that did compile is deleted here.
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
#ifndef __EMSCRIPTEN__
    // Must come before glLinkProgram, since the hint takes effect at the next link.
    if (caching) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
    glLinkProgram(p);
    // An attached shader outlives glDeleteShader, with its compiled form (about 0.2 MB a program
    // on a software GL); a linked program no longer needs it.
    glDetachShader(p, v);
    glDetachShader(p, f);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(std::string(owner) + " : shader does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    if (caching) Keep(p, key, sourceBytes);
    return p;
}

void SetProgramCacheFolder(const std::filesystem::path& folder) {
    ProgramCache& c = Cache();
    c.folder = folder;
    // These were linked under the previous folder and would otherwise be written into the new one.
    c.pending.clear();
}

const std::filesystem::path& ProgramCacheFolder() {
    return Cache().folder;
}

int SaveNewProgramBinaries() {
    ProgramCache& c = Cache();
    if (c.pending.empty()) return 0;
    std::error_code ec;
    // A failure here is not reported by itself: the files below then fail to open and are counted
    // in the warning.
    std::filesystem::create_directories(c.folder, ec);
    int saved = 0;
    for (const Pending& p : c.pending) {
        BinaryHeader h;
        h.key = p.key;
        h.sourceBytes = p.sourceBytes;
        h.format = p.format;
        h.length = static_cast<std::uint32_t>(p.bytes.size());
        // A cache, not a save: a file lost in a crash is compiled again, so no flush to disk. The
        // rename keeps a reader from meeting half a file.
        const std::filesystem::path file = FileOf(p.key);
        std::filesystem::path part = file;
        part += ".part";
        bool written = false;
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(&h), sizeof h);
            out.write(p.bytes.data(), static_cast<std::streamsize>(p.bytes.size()));
            // Closed before the test, so an error in flushing the last bytes also counts as not
            // written.
            out.close();
            written = static_cast<bool>(out);
        }
        if (written) std::filesystem::rename(part, file, ec);
        // ec is looked at only when the rename has just set or cleared it, so an error left from
        // an earlier call does not count against this file.
        if (written && !ec) {
            ++saved;
        } else {
            std::filesystem::remove(part, ec);
        }
    }
    if (saved < static_cast<int>(c.pending.size()))
        Log::Warning("Renderer : " + std::to_string(c.pending.size() - static_cast<std::size_t>(saved)) +
                     " program binaries could not be kept in " + c.folder.string());
    // Failed ones are dropped too, so a folder that cannot be written is not tried again with the
    // same binaries on the next call.
    c.pending.clear();
    return saved;
}

void ReleaseIdleShaderCompiler() {
    ProgramCache& c = Cache();
    if (!c.compiled) return;
    c.compiled = false;
#ifndef __EMSCRIPTEN__
    // Core in GL ES and in GL from 4.1; a GL 3.3 driver without the extension has no such entry point.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() >= 41 ||
        epoxy_has_gl_extension("GL_ARB_ES2_compatibility"))
        glReleaseShaderCompiler();
#endif
}

std::filesystem::path DefaultCacheFolder(const std::string& name) {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
        const std::filesystem::path p(xdg);
        // A relative XDG_CACHE_HOME is passed over in favour of HOME, since it would depend on the
        // working directory.
        if (p.is_absolute()) return p / name;
    }
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / name;
    return {};
}

}  // namespace mw
