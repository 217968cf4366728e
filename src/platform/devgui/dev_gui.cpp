/*
 * Records the boxes, labels and buttons requested during a frame, draws them with ImGui, and turns
 * clicks into answers for later Button calls. The recording calls fill one item list in the shared
 * State, which Touch restarts when the engine or its frame changes. Render reads that list while
 * the same frame is current and stores a click by the button's text, for the next frame's Button
 * to collect. Pointer events travel to ImGui through the same State. Nothing here locks it, so all
 * callers have to share one thread.
 */
#include "platform/devgui/dev_gui.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include "platform/gl/gl_api.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gl/gl_offset.h"
#include "platform/gl/gl_overlay.h"
#include "platform/gl/gl_shader.h"

namespace mw {
namespace {

// Render falls back to ImGui's built-in font when this file does not exist.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Pixel size at which the font file is loaded; button text is scaled relative to it, so the two
// uses must stay equal.
constexpr float kLoadedFontSize = 32;

// A press queued by PressButton. lastFrame is the last frame that may still take it: queued with
// s.frame at 41, it can be taken in 41 or 42 and is expired in 43.
struct ScriptedPress {
    std::string text;
    std::uint64_t lastFrame;
};

// Everything shared between recording, input and drawing. Only the first count entries of items
// belong to the current frame; the rest are kept so that their storage can be reused.
struct State {
    const Engine* engine = nullptr;
    std::uint64_t frame = ~0ull;
    std::vector<DevGuiItem> items;
    std::size_t count = 0;
    std::vector<std::string> clicked;  // clicked at the render of clickedFrame
    std::uint64_t clickedFrame = ~0ull;
    std::vector<ScriptedPress> scripted;
    bool showFrameTime = true;
    float defaultFontSize = 32;
    // ImGui side.
    ImGuiContext* context = nullptr;
    // The GL context that owns the current GL objects; meaningful only while gpuReady is set.
    std::uint64_t gpuContext = 0;
    bool gpuReady = false;
    // Set when the GL setup fails and not cleared afterwards, so the shader build is not retried
    // and logged every frame.
    bool gpuFailed = false;
    // Off screen until the first mouse event, so no button appears hovered at the start.
    float pointerX = -1, pointerY = -1;
    bool pointerDown = false;
    bool wantsPointer = false;
    float smoothedDelta = 1.0f / 60.0f;
};

// Built on first use, so it does not depend on the order in which other files' static objects are
// initialised.
State& S() {
    static State s;
    return s;
}

// Starts a new item list when the engine or its frame changed; false without an engine.
bool Touch() {
    State& s = S();
    Engine* e = Engine::Current();
    if (!e) return false;
    const std::uint64_t frame = e->GetClocks().frameCount;
    if (e != s.engine || frame != s.frame) {
        // Frame numbers are compared with those of one engine, so presses and clicks left from
        // another engine are dropped.
        if (e != s.engine) {
            s.scripted.clear();
            s.clicked.clear();
        }
        s.engine = e;
        s.frame = frame;
        // Only the count is reset; the items and their strings keep their memory for the new
        // frame.
        s.count = 0;
    }
    return true;
}

// The returned reference points into items and holds until an Add that has to grow the vector.
// Slots are reused between frames, so every field is written again, including pressed, which would
// otherwise show an old answer.
DevGuiItem& Add(DevGuiItemKind kind, const ScreenRect& rect, std::string_view text, float fontSize) {
    State& s = S();
    if (s.count == s.items.size()) s.items.emplace_back();
    DevGuiItem& item = s.items[s.count++];
    item.kind = kind;
    item.rect = rect;
    item.text.assign(text);
    item.fontSize = fontSize > 0 ? fontSize : s.defaultFontSize;
    item.pressed = false;
    return item;
}

// Answers whether a press is waiting for this text and uses it up, so one press gives one true.
// Scripted presses are tried before real clicks. If two buttons share a text, the one called first
// takes the press.
bool ConsumePress(std::string_view text) {
    State& s = S();
    for (auto it = s.scripted.begin(); it != s.scripted.end(); ++it) {
        if (it->lastFrame < s.frame) continue;
        if (it->text == text) {
            s.scripted.erase(it);
            return true;
        }
    }
    // Reached only when no scripted press matched; expired ones are removed here so that the list
    // does not keep growing.
    std::erase_if(s.scripted, [&](const ScriptedPress& p) { return p.lastFrame < s.frame; });
    // Clicks count only in the frame right after the one that drew them: a click drawn in frame 41
    // is answered in 42 and ignored in 43. The exact text must match.
    if (s.clickedFrame + 1 == s.frame) {
        auto it = std::find(s.clicked.begin(), s.clicked.end(), text);
        if (it != s.clicked.end()) {
            s.clicked.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

bool DevGui::Enabled() {
    return BuildFlavour::IsDevelopment();
}

void DevGui::Box(const ScreenRect& rect, std::string_view text, float fontSize) {
    if (!Enabled() || !Touch()) return;
    Add(DevGuiItemKind::Box, rect, text, fontSize);
}

void DevGui::Label(const ScreenRect& rect, std::string_view text, float fontSize) {
    if (!Enabled() || !Touch()) return;
    Add(DevGuiItemKind::Label, rect, text, fontSize);
}

// Records the button first and then stores the answer in the recorded item, so LastFrameItems
// shows what the caller was told. The reference stays valid because ConsumePress does not touch
// items.
bool DevGui::Button(const ScreenRect& rect, std::string_view text, float fontSize) {
    if (!Enabled() || !Touch()) return false;
    DevGuiItem& item = Add(DevGuiItemKind::Button, rect, text, fontSize);
    item.pressed = ConsumePress(text);
    return item.pressed;
}

// The span views the shared list directly, so copy what must outlive the next recording call. It
// is empty once the engine's frame count has moved past the recorded frame.
std::span<const DevGuiItem> DevGui::LastFrameItems() {
    State& s = S();
    Engine* e = Engine::Current();
    if (!e || e != s.engine || e->GetClocks().frameCount != s.frame) return {};
    return {s.items.data(), s.count};
}

// Without a current engine the press is dropped, since there is no frame number to attach it to.
void DevGui::PressButton(std::string_view text) {
    if (!Touch()) return;
    State& s = S();
    // Between frames the next frame is frame + 1; inside a frame the rest of it counts too.
    s.scripted.push_back({std::string(text), s.frame + 1});
}

void DevGui::SetFrameTimeVisible(bool visible) {
    S().showFrameTime = visible;
}
// Applies to items recorded from now on with a size of zero or less; values under 4 are raised to
// 4.
void DevGui::SetDefaultFontSize(float pixels) {
    S().defaultFontSize = std::max(4.0f, pixels);
}

// Stores the pointer state for the next Render to hand to ImGui. The returned answer was computed
// by the latest completed Render, so it can lag behind the pointer by a frame.
bool DevGui::ProcessEvent(const void* sdlEvent) {
    if (!sdlEvent) return false;
    State& s = S();
    const SDL_Event& ev = *static_cast<const SDL_Event*>(sdlEvent);
    // SDL reports the mouse in window units while the overlays use drawable pixels. A window 800
    // units wide with a 1600 pixel drawable gives 2, so x = 100 becomes 200. An unknown window
    // counts as unscaled.
    auto scaleFor = [](Uint32 windowId) {
        SDL_Window* w = SDL_GetWindowFromID(windowId);
        if (!w) return 1.0f;
        int lw = 0, lh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(w, &lw, &lh);
        SDL_GL_GetDrawableSize(w, &dw, &dh);
        return lw > 0 ? static_cast<float>(dw) / static_cast<float>(lw) : 1.0f;
    };
    switch (ev.type) {
        case SDL_MOUSEMOTION: {
            const float k = scaleFor(ev.motion.windowID);
            s.pointerX = static_cast<float>(ev.motion.x) * k;
            s.pointerY = static_cast<float>(ev.motion.y) * k;
            return s.wantsPointer;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.button != SDL_BUTTON_LEFT) return false;
            const float k = scaleFor(ev.button.windowID);
            // The position is taken from the button event too, so a click lands correctly even
            // without a motion event before it.
            s.pointerX = static_cast<float>(ev.button.x) * k;
            s.pointerY = static_cast<float>(ev.button.y) * k;
            s.pointerDown = ev.type == SDL_MOUSEBUTTONDOWN;
            return s.wantsPointer;
        }
        default:
            return false;
    }
}

bool DevGui::WantsPointer() {
    return S().wantsPointer;
}

namespace devgui_detail {
namespace {

// ImGui's draw data drawn with our own GL calls (through epoxy, like the rest of the renderer):
// the packaged OpenGL3 backend brings a loader of its own that does not fit EGL contexts.
struct ImGuiGl {
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, font = 0;
    GLint projection = -1, texture = -1;

    // Needs both the GL context and the ImGui context to be current, because it creates GL objects
    // and uploads ImGui's font atlas. On false no buffers or textures have been created.
    bool Init(bool gles) {
        const std::string header = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
        static const char* kVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = uProjection * vec4(aPos, 0.0, 1.0); }
)";
        static const char* kFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 oColor;
void main() { oColor = vColor * texture(uTexture, vUv); }
)";
        program = LinkShaderProgram(header, kVs, kFs, "DevGui");
        if (!program) return false;
        projection = glGetUniformLocation(program, "uProjection");
        texture = glGetUniformLocation(program, "uTexture");
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        // The vertex array comes first: it remembers the index buffer binding and the attribute
        // layout, which is why Draw does not bind the index buffer itself.
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              GlOffset(offsetof(ImDrawVert, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              GlOffset(offsetof(ImDrawVert, uv)));
        glEnableVertexAttribArray(2);
        // The colour is four packed bytes; GL_TRUE normalises them, so 255 reaches the shader as
        // 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                              GlOffset(offsetof(ImDrawVert, col)));
        glBindVertexArray(0);

        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        glGenTextures(1, &font);
        glBindTexture(GL_TEXTURE_2D, font);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // ImGui hands this id back in its draw commands, where Draw converts it to a texture name
        // again.
        ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(font)));
        return true;
    }

    // The GL context that owns these objects must be current. Resetting the struct afterwards
    // clears the old names, so a second call deletes nothing.
    void Shutdown() {
        if (program) glDeleteProgram(program);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        if (font) glDeleteTextures(1, &font);
        *this = ImGuiGl{};
    }

    // Issues ImGui's draw lists and returns the number of draw calls. It changes blend, cull,
    // depth and scissor state without saving the earlier values, so later passes must set what
    // they need.
    int Draw(ImDrawData* data, int fbHeight) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that the target's coverage is kept: drawing at alpha 0.4
        // over alpha 1 gives 0.4 + 1 * 0.6 = 1.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_SCISSOR_TEST);
        glUseProgram(program);
        const float l = data->DisplayPos.x, r = l + data->DisplaySize.x;
        const float t = data->DisplayPos.y, b = t + data->DisplaySize.y;
        // Column-major matrix from ImGui's top-left pixel space to clip space. With a display of
        // 1920 x 1080 at origin 0, (0, 0) maps to (-1, 1) and (1920, 1080) to (1, -1).
        const float proj[16] = {2 / (r - l), 0, 0, 0,  0, 2 / (t - b),       0,
                                0,           0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t),
                                0,           1};
        glUniformMatrix4fv(projection, 1, GL_FALSE, proj);
        glUniform1i(texture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        int draws = 0;
        for (int n = 0; n < data->CmdListsCount; ++n) {
            const ImDrawList* list = data->CmdLists[n];
            // Indices count from the start of their own list's vertices, so both buffers are
            // refilled for each list.
            glBufferData(GL_ARRAY_BUFFER, list->VtxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                         list->VtxBuffer.Data, GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         list->IdxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                         list->IdxBuffer.Data, GL_STREAM_DRAW);
            for (const ImDrawCmd& cmd : list->CmdBuffer) {
                if (cmd.UserCallback) continue;
                const ImVec4 c = cmd.ClipRect;
                // An empty clip rectangle would show nothing, and a negative size is a GL error.
                if (c.z <= c.x || c.w <= c.y) continue;
                // ImGui measures down from the top and glScissor up from the bottom. With a height
                // of 1080, a clip from y = 100 to 150 starts at 1080 - 150 = 930 and is 50 high.
                glScissor(static_cast<GLint>(c.x - l), static_cast<GLint>(fbHeight - (c.w - t)),
                          static_cast<GLsizei>(c.z - c.x), static_cast<GLsizei>(c.w - c.y));
                glBindTexture(GL_TEXTURE_2D,
                              static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                               sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                               GlOffset(cmd.IdxOffset * sizeof(ImDrawIdx)));
                ++draws;
            }
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
        glUseProgram(0);
        return draws;
    }
};

ImGuiGl& Gl() {
    static ImGuiGl gl;
    return gl;
}

}  // namespace

// Does nothing unless the objects belong to contextId, so closing another context leaves the
// overlays intact. While the context is current, only the GL side is freed; the ImGui context
// stays and Render runs Init again.
void ReleaseGpu(std::uint64_t contextId, bool contextCurrent) {
    State& s = S();
    if (!s.context || !s.gpuReady || s.gpuContext != contextId) return;
    ImGui::SetCurrentContext(s.context);
    if (contextCurrent) {
        Gl().Shutdown();
    } else {
        // Only the names are forgotten: deleting them now could hit objects of whichever context
        // is current.
        Gl() = ImGuiGl{};
        // The GL objects went with their context; start ImGui afresh.
        ImGui::DestroyContext(s.context);
        s.context = nullptr;
    }
    s.gpuReady = false;
    s.gpuContext = 0;
}

// Creates the ImGui context and the GL objects on first need, then turns the recorded items into
// one ImGui frame. Returns 0 when there is nothing to draw or drawing is impossible; State is
// shared, so contextId must name the context that is current now.
int Render(std::uint64_t contextId, bool gles, int width, int height, float unscaledDelta) {
    State& s = S();
    if (!DevGui::Enabled() || s.gpuFailed || width <= 0 || height <= 0) return 0;
    const std::span<const DevGuiItem> items = DevGui::LastFrameItems();
    // The frame time readout alone is reason enough to draw.
    if (items.empty() && !s.showFrameTime) return 0;
    if (!s.context) {
        IMGUI_CHECKVERSION();
        s.context = ImGui::CreateContext();
        ImGui::SetCurrentContext(s.context);
        ImGuiIO& io = ImGui::GetIO();
        // Null names keep ImGui from writing its settings and log files into the working
        // directory.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        if (std::filesystem::exists(kFontFile))
            io.Fonts->AddFontFromFileTTF(kFontFile, kLoadedFontSize);
        else
            io.Fonts->AddFontDefault();
        ImGui::StyleColorsDark();
        ImGuiStyle& style = ImGui::GetStyle();
        style.FrameRounding = 10;
        style.WindowPadding = ImVec2(0, 0);
        style.WindowBorderSize = 0;
    }
    ImGui::SetCurrentContext(s.context);
    if (s.gpuReady && s.gpuContext != contextId) {
        // A different context: the old one's objects are not ours to free from here.
        ImGui::DestroyContext(s.context);
        s.context = nullptr;
        s.gpuReady = false;
        Gl() = ImGuiGl{};
        // Runs one level deep at most: the ImGui context is now null and gpuReady is false, so
        // this branch is not taken again.
        return Render(contextId, gles, width, height, unscaledDelta);
    }
    if (!s.gpuReady) {
        if (!Gl().Init(gles)) {
            Log::Error("DevGui : cannot start ImGui's OpenGL renderer; overlays are off");
            s.gpuFailed = true;
            return 0;
        }
        s.gpuReady = true;
        s.gpuContext = contextId;
    }

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui expects a time step above zero, which a paused or very fast frame might not give.
    io.DeltaTime = std::max(unscaledDelta, 1e-4f);
    io.MousePos = ImVec2(s.pointerX, s.pointerY);
    io.MouseDown[0] = s.pointerDown;
    // Moves a tenth of the way to the new value, so the readout does not flicker: from 16.7 ms, a
    // single 50 ms frame shows about 20 ms.
    s.smoothedDelta += (std::max(unscaledDelta, 1e-4f) - s.smoothedDelta) * 0.1f;

    ImGui::NewFrame();
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    // Boxes are backdrops: under the buttons (which are windows), while labels stay on top.
    ImDrawList* bg = ImGui::GetBackgroundDrawList();
    ImFont* font = ImGui::GetFont();
    const float h = static_cast<float>(height);
    std::vector<std::string>& clicked = s.clicked;
    bool clearedClicks = false;
    int buttonIndex = 0;
    for (const DevGuiItem& item : items) {
        // Items have their origin at the bottom left, ImGui at the top left. On a screen 1080
        // high, a rect with y = 20 and height 100 runs from 960 down to 1060.
        const ImVec2 min(item.rect.x, h - (item.rect.y + item.rect.height));
        const ImVec2 max(item.rect.x + item.rect.width, h - item.rect.y);
        const float size = item.fontSize;
        switch (item.kind) {
            case DevGuiItemKind::Box: {
                bg->AddRectFilled(min, max, IM_COL32(20, 20, 28, 170), 6);
                const ImVec2 ts = font->CalcTextSizeA(size, item.rect.width, 0, item.text.c_str());
                bg->AddText(font, size, ImVec2(min.x + (item.rect.width - ts.x) * 0.5f, min.y + 2),
                            IM_COL32(255, 255, 255, 255), item.text.c_str());
                break;
            }
            case DevGuiItemKind::Label:
                fg->AddText(font, size, min, IM_COL32(255, 255, 255, 255), item.text.c_str(), nullptr,
                            item.rect.width > 0 ? item.rect.width : 0.0f);
                break;
            case DevGuiItemKind::Button: {
                char name[32];
                // Each button gets a window of its own, named by its place in the call order, so
                // buttons with equal text do not share an ImGui id.
                std::snprintf(name, sizeof name, "##devgui%d", buttonIndex++);
                ImGui::SetNextWindowPos(min);
                ImGui::SetNextWindowSize(ImVec2(item.rect.width, item.rect.height));
                ImGui::Begin(name, nullptr,
                             ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoFocusOnAppearing);
                // The font is scaled from its loaded size: an item size of 16 gives 16 / 32 = 0.5.
                ImGui::SetWindowFontScale(size / kLoadedFontSize);
                ImGui::PushID(item.text.c_str());
                if (ImGui::Button(item.text.c_str(), ImVec2(item.rect.width, item.rect.height))) {
                    // The first click of this render replaces those of earlier frames, so old
                    // clicks are not revived by the new clickedFrame.
                    if (!clearedClicks) {
                        clicked.clear();
                        clearedClicks = true;
                    }
                    clicked.push_back(item.text);
                    s.clickedFrame = s.frame;
                }
                ImGui::PopID();
                ImGui::End();
                break;
            }
        }
    }
    if (s.showFrameTime) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f ms  %.0f fps", s.smoothedDelta * 1000.0f,
                      1.0f / s.smoothedDelta);
        // One ninetieth of the height, but at least 14 pixels: 1080 gives 12, raised to 14, and
        // 2160 gives 24.
        const float size = std::max(14.0f, h / 90.0f);
        fg->AddRectFilled(ImVec2(4, 4), ImVec2(4 + size * 8.5f, 8 + size), IM_COL32(0, 0, 0, 120), 4);
        fg->AddText(font, size, ImVec2(8, 6), IM_COL32(255, 255, 255, 230), text);
    }
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    const int draws = Gl().Draw(data, height);
    // Kept for ProcessEvent and WantsPointer, which are called outside an ImGui frame.
    s.wantsPointer = io.WantCaptureMouse;
    return draws;
}

// The renderer draws the overlays through the GL overlay slot; linking the overlays in fills it.
struct DevGuiOverlay final : GlOverlay {
    int Draw(std::uint64_t contextId, bool gles, int width, int height, float unscaledDelta) override {
        return Render(contextId, gles, width, height, unscaledDelta);
    }
    void ReleaseGpu(std::uint64_t contextId, bool contextCurrent) override {
        devgui_detail::ReleaseGpu(contextId, contextCurrent);
    }
};
DevGuiOverlay gOverlay;
// The comma expression runs Install while static objects are initialised; the bool exists only to
// give that call a place. gOverlay must stay defined above it.
[[maybe_unused]] const bool gInstalled = (GlOverlay::Install(&gOverlay), true);

}  // namespace devgui_detail

}  // namespace mw
