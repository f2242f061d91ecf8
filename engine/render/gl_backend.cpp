/*
 * Draws a frame with OpenGL 3.3: shadow casters into a depth map, lit and flat geometry into a
 * multisampled target, then a resolve that reading back and presenting use. BeginFrame comes
 * first, then the shadow map, as DrawMeshes uses shadows only when that map was drawn in the same
 * frame; EndFrame has to run before ReadFrame succeeds. Meshes and textures are uploaded on first
 * use and cached by address, with a version to spot changes and a life token to spot dead owners.
 * Draw calls share GL state, so each sets what it needs and works on the framebuffer currently
 * bound.
 */
#include "engine/render/gl_backend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// With a buffer bound, GL takes byte offsets through pointer parameters, so the number is passed
// on as a pointer that is never dereferenced on this side.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); }

// Interleaved layout of the mesh vertex buffer. Upload derives stride and offsets from this struct
// and feeds position, normal, uv and colour to attributes 0 to 3, so a new field needs an
// attribute there and a value in the fill loop.
struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
  float u, v;
  Color32 color;
};

// Returns 0 on failure after logging the driver's message. GL never uses 0 as a shader name, so
// callers can test the result directly.
GLuint Compile(GLenum kind, const std::string& source) {
  GLuint s = glCreateShader(kind);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    GLsizei n = 0;
    glGetShaderInfoLog(s, sizeof log, &n, log);
    // The string is built from the length GL reported, so a message longer than the buffer is cut
    // off and not read past its end.
    Log::Error(std::string("GlBackend: shader compile failed: ") + std::string(log, static_cast<size_t>(n)));
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Builds one program from a vertex and a fragment body, each of which gets its version line from
// ShaderSource. Returns 0 if compiling or linking fails, which the constructor takes as the whole
// backend being unusable.
GLuint Link(const char* vertexBody, const std::string& fragmentBody) {
  GLuint vs = Compile(GL_VERTEX_SHADER, GlBackend::ShaderSource(vertexBody, false));
  GLuint fs = Compile(GL_FRAGMENT_SHADER, GlBackend::ShaderSource(fragmentBody.c_str(), false));
  if (!vs || !fs) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it together with the program, so the two
  // names need no further tracking.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    GLsizei n = 0;
    glGetProgramInfoLog(p, sizeof log, &n, log);
    Log::Error(std::string("GlBackend: shader link failed: ") + std::string(log, static_cast<size_t>(n)));
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Normals need this matrix to stay perpendicular under uneven scale. With a scale of 2 along x the
// inverse holds 0.5 there, so a normal's x part shrinks while the surface stretches.
void Mat3FromModel(const Matrix4x4& model, float out[9]) {
  // Inverse transpose of the upper 3 × 3, column-major.
  const Matrix4x4 inv = model.inverse();
  // Element (r, c) of the result lies at c * 3 + r and is read from (c, r) of the inverse; the
  // swapped indices do the transposing.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

// The lit program's shading branch for a material.
int ShaderCode(ShaderKind kind) {
  // The numbers are a contract with the fragment shaders, which receive them as uLit. Water and
  // Sky go to the sea program and the other two to the lit one; a value outside the enum is
  // treated as Unlit.
  switch (kind) {
    case ShaderKind::Lit: return 1;
    case ShaderKind::Unlit: return 0;
    case ShaderKind::Water: return 2;
    case ShaderKind::Sky: return 3;
  }
  return 0;
}

// The sky's colours and the water's foam circles of a sea or sky material.
void SetSkyAndSea(const Material& m, GLint zenithLoc, GLint horizonLoc, GLint foamLoc) {
  // Property names are spelled out so that no string is built per draw. The list has to grow along
  // with kWaterFoamCircles, or the added entries would be null pointers.
  static constexpr const char* kFoam[kWaterFoamCircles] = {"_Foam0", "_Foam1", "_Foam2", "_Foam3",
                                                           "_Foam4", "_Foam5", "_Foam6", "_Foam7"};
  const Color z = m.GetColor("_ZenithColor"), h = m.GetColor("_HorizonColor");
  glUniform3f(zenithLoc, z.r, z.g, z.b);
  glUniform3f(horizonLoc, h.r, h.g, h.b);
  float foam[4 * kWaterFoamCircles];
  for (int i = 0; i < kWaterFoamCircles; ++i) {
    // A sky material has no circles to offer, so it uploads zeros. Without that the uniform array
    // would keep the values of the last water material drawn with the same program.
    const Color f = m.shader() == ShaderKind::Water ? m.GetColor(kFoam[i]) : Color(0, 0, 0, 0);
    foam[i * 4 + 0] = f.r;
    foam[i * 4 + 1] = f.g;
    foam[i * 4 + 2] = f.b;
    foam[i * 4 + 3] = f.a;
  }
  glUniform4fv(foamLoc, kWaterFoamCircles, foam);
}

}  // namespace

struct GlBackend::Impl {
  // A linked program with its uniform locations, looked up once by name and then remembered. This
  // holds because a program is linked once and never relinked.
  struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
    GLint Loc(const char* name) {
      auto it = locations.find(name);
      if (it != locations.end()) return it->second;
      GLint l = glGetUniformLocation(id, name);
      // A name the program doesn't have is cached as -1 as well. GL ignores uniform writes to -1,
      // so callers can set a uniform that a particular shader leaves out.
      locations.emplace(name, l);
      return l;
    }
  };
  // GPU copy of one mesh. The version tells whether the contents are out of date, and the life
  // token tells whether the mesh at the key address is still the one that was uploaded.
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    std::uint64_t version = 0;
    std::shared_ptr<LifeToken> life;
  };
  // Serves both kinds of texture: for a plain one fbo and depth stay 0 and version marks
  // staleness, while a render texture has all three GL objects and is rebuilt on a size change.
  struct GpuTexture {
    GLuint texture = 0;
    GLuint fbo = 0, depth = 0;  // render textures
    int width = 0, height = 0;
    std::uint64_t version = 0;
    std::shared_ptr<LifeToken> life;
  };

  // Set as the constructor's last step, so it implies that all four programs and the white texture
  // exist.
  bool ok = false;
  Program lit, sea, depth, flat;
  // Keyed by address, without owning the object. An address can be reused after its owner dies, so
  // an entry may be trusted only after its life token has been checked.
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  GLuint white = 0;
  // the frame
  int samples = 4;
  GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
  GLuint resolvedFbo = 0, resolvedColor = 0;
  int frameW = 0, frameH = 0;
  // True from EndFrame until the next BeginFrame, the span in which the resolved target holds a
  // whole frame.
  bool frameDone = false;
  // shadows
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  // Cleared each frame, so a map left over from an earlier frame is never applied.
  bool shadowReady = false;
  // streaming geometry
  GLuint dynVao = 0, dynVbo = 0, dynIbo = 0;
  // Allocated sizes in bytes, not the amount in use; StreamGeometry compares against them to
  // decide when to grow.
  size_t dynVboSize = 0, dynIboSize = 0;
  // Kept as members so that clearing and refilling them reuses their memory instead of allocating
  // for every UI pass. The scratch vectors below do the same for mesh uploads.
  std::vector<DynamicVertex> uiVertices;
  std::vector<std::uint32_t> uiIndices;
  std::vector<DynamicBatch> uiBatches;
  std::vector<MeshVertex> scratch;
  std::vector<std::uint32_t> scratchIndices;
  long frame = 0;

  // Resetting the entry to its defaults makes vao 0, which Upload takes as a sign to create the
  // objects afresh.
  void DeleteMesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    m = {};
  }
  void DeleteTexture(GpuTexture& t) {
    if (t.texture) glDeleteTextures(1, &t.texture);
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = {};
  }

  // Drops GPU copies of meshes and textures that no longer exist.
  void Purge() {
    // Erasing hands back the next valid iterator, so the loop steps forward only when nothing was
    // removed.
    for (auto it = meshes.begin(); it != meshes.end();)
      if (!it->second.life->alive) {
        DeleteMesh(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    for (auto it = textures.begin(); it != textures.end();)
      if (!it->second.life->alive) {
        DeleteTexture(it->second);
        it = textures.erase(it);
      } else {
        ++it;
      }
  }

  // Returns the GPU copy, creating or refreshing it when the version differs. Leaves early without
  // binding when nothing changed, so callers bind the vertex array themselves. The pointer stays
  // valid while other meshes are added, because an unordered_map doesn't move its elements; Purge
  // may end it.
  GpuMesh* Upload(const Mesh& mesh) {
    GpuMesh& g = meshes[&mesh];
    if (g.life && !g.life->alive) DeleteMesh(g);  // an old mesh at the same address
    if (g.vao && g.version == mesh.version()) return &g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      // The element buffer binding is stored in the vertex array, so it must be made while that
      // array is bound. This is why the refresh branch below binds only the vertex buffer: binding
      // the array brings its index buffer back.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, px)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, nx)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, u)));
      glEnableVertexAttribArray(3);
      // Normalised bytes reach the shader as 0 to 1, so 255 arrives as 1.0.
      glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, color)));
    } else {
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    const auto& c = mesh.colors32();
    scratch.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      // Normals, uvs and colours may be shorter than the positions. Missing entries become an
      // upward normal, uv (0, 0) and opaque white, so a mesh with positions and triangles alone
      // still draws.
      Vector3 nn = i < n.size() ? n[i] : Vector3::up();
      Vector2 tt = i < uv.size() ? uv[i] : Vector2{};
      scratch[i] = {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, tt.x, tt.y, i < c.size() ? c[i] : Color32{255, 255, 255, 255}};
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(MeshVertex)), scratch.data(), GL_STATIC_DRAW);
    // Copied element by element into 32-bit integers, which matches the 4 bytes per index below
    // and the GL_UNSIGNED_INT in the draw calls.
    scratchIndices.assign(mesh.triangles().begin(), mesh.triangles().end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchIndices.size() * 4), scratchIndices.data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(scratchIndices.size());
    g.version = mesh.version();
    g.life = mesh.life();
    return &g;
  }

  // Changes the texture bound to the active unit, so the caller binds it first. Pass mips only
  // when the levels exist: a mipmap filter on a texture with just level 0 makes it incomplete, and
  // it would not sample properly.
  static void SetSampling(const Texture& t, bool mips) {
    const bool point = t.filterMode() == FilterMode::Point;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    const GLint wrap = t.wrapMode() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }

  // Returns an up-to-date GPU copy, or null for a dimension that is neither Render nor Tex2D. It
  // may rebind the texture on whichever unit is active, so callers that care about units select
  // one beforehand.
  GpuTexture* Prepare(const Texture& tex) {
    GpuTexture& g = textures[&tex];
    if (g.life && !g.life->alive) DeleteTexture(g);
    if (tex.dimension() == TextureDimension::Render) {
      const auto& rt = static_cast<const RenderTexture&>(tex);
      // Only the size matters here, as the contents come from drawing on the GPU. After a change
      // everything is rebuilt and the old picture is lost.
      if (g.fbo && g.width == rt.width() && g.height == rt.height()) return &g;
      DeleteTexture(g);
      GLint previous = 0;
      // This can run in the middle of a pass, when a material samples a render texture for the
      // first time. Putting the binding back afterwards keeps later draws going to the pass's own
      // target.
      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
      glGenTextures(1, &g.texture);
      glBindTexture(GL_TEXTURE_2D, g.texture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      SetSampling(rt, false);
      glGenRenderbuffers(1, &g.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, rt.width(), rt.height());
      glGenFramebuffers(1, &g.fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("GlBackend: render texture incomplete");
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
      g.width = rt.width();
      g.height = rt.height();
      g.life = rt.life();
      return &g;
    }
    if (tex.dimension() != TextureDimension::Tex2D) return nullptr;
    const auto& t2 = static_cast<const Texture2D&>(tex);
    if (g.texture && g.version == t2.version()) return &g;
    if (!g.texture) glGenTextures(1, &g.texture);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    // Four-byte pixels make every row a multiple of 4 bytes, so this alignment adds no padding at
    // any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2.width(), t2.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t2.data().data());
    const bool mips = t2.mipChain();
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    SetSampling(t2, mips);
    g.width = t2.width();
    g.height = t2.height();
    g.version = t2.version();
    g.life = t2.life();
    return &g;
  }

  // Unit 0 has to be selected before Prepare runs. DrawMeshes keeps the shadow map on unit 1, and
  // an upload made with that unit active would replace it. A null or unsupported texture falls
  // back to the white pixel.
  void BindTexture(const Texture* tex) {
    glActiveTexture(GL_TEXTURE0);
    GLuint id = white;
    if (tex)
      if (GpuTexture* g = Prepare(*tex)) id = g->texture;
    glBindTexture(GL_TEXTURE_2D, id);
  }

  // The frame is drawn into a multisampled target and resolved into a plain one at the end of
  // the frame; screenshots and presenting read the resolved one.
  void EnsureFrame(int w, int h) {
    // Recreates both targets only when the size changes. Otherwise it leaves the framebuffer
    // binding alone, while the rebuild ends with the resolve target bound, so BeginFrame binds the
    // frame target afterwards.
    if (frameFbo && frameW == w && frameH == h) return;
    if (frameFbo) {
      glDeleteFramebuffers(1, &frameFbo);
      glDeleteRenderbuffers(1, &frameColor);
      glDeleteRenderbuffers(1, &frameDepth);
      glDeleteFramebuffers(1, &resolvedFbo);
      glDeleteRenderbuffers(1, &resolvedColor);
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for more samples than the driver supports is a GL error, so the wish is capped: 8
    // wanted with a maximum of 4 gives 4. Zero gives single-sampled storage.
    const GLsizei n = std::min(samples, static_cast<int>(maxSamples));
    glGenRenderbuffers(1, &frameColor);
    glBindRenderbuffer(GL_RENDERBUFFER, frameColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &frameDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, frameDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &frameFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("GlBackend: frame target incomplete");
    glGenRenderbuffers(1, &resolvedColor);
    glBindRenderbuffer(GL_RENDERBUFFER, resolvedColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenFramebuffers(1, &resolvedFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolvedFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedColor);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("GlBackend: resolve target incomplete");
    frameW = w;
    frameH = h;
  }

  // Creates the depth texture at the given size or keeps the present one. Restores the framebuffer
  // binding, but leaves a new texture bound to the active unit.
  void EnsureShadowMap(int size) {
    if (shadowFbo && shadowSize == size) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (shadowFbo) {
      glDeleteFramebuffers(1, &shadowFbo);
      glDeleteTextures(1, &shadowTex);
    }
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns the result of testing a reference depth against the
    // stored one: 1 when it is nearer or equal, 0 when something lies in front. Linear filtering
    // then blends neighbouring results, not depths.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // There is no colour attachment, so drawing and reading colour are turned off. This is stored
    // in the framebuffer object and therefore needs setting just once.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("GlBackend: shadow target incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    shadowSize = size;
  }

  // Leaves the dynamic vertex array bound and filled from offset 0, replacing what the previous
  // call put there. The draws for one batch of data must be issued before the next call.
  void StreamGeometry(std::span<const DynamicVertex> vertices, std::span<const std::uint32_t> indices) {
    if (!dynVao) {
      glGenVertexArrays(1, &dynVao);
      glGenBuffers(1, &dynVbo);
      glGenBuffers(1, &dynIbo);
      glBindVertexArray(dynVao);
      glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), Offset(offsetof(DynamicVertex, x)));
      glDisableVertexAttribArray(1);
      // Attribute 1 reads no array in this layout, so it is given the constant (0, 1, 0).
      glVertexAttrib3f(1, 0, 1, 0);
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), Offset(offsetof(DynamicVertex, u)));
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DynamicVertex), Offset(offsetof(DynamicVertex, color)));
    }
    glBindVertexArray(dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
    const size_t vb = vertices.size() * sizeof(DynamicVertex), ib = indices.size() * 4;
    // Growth at least doubles, so slowly rising sizes don't reallocate each time: 100 KB with 120
    // KB needed becomes 200 KB, with 300 KB needed it becomes 300 KB. The buffer name is
    // unchanged, so the attribute setup stays valid.
    if (vb > dynVboSize) {
      dynVboSize = std::max(vb, dynVboSize * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynVboSize), nullptr, GL_STREAM_DRAW);
    }
    if (ib > dynIboSize) {
      dynIboSize = std::max(ib, dynIboSize * 2);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynIboSize), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), vertices.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), indices.data());
  }

  // The program must already be in use, since glUniform calls write to the current one. Without a
  // view the camera position keeps its earlier value; DrawUi passes none, along with default fog.
  void SetFog(Program& p, const FogData& fog, const ViewData* view) {
    glUniform1i(p.Loc("uFogMode"), fog.mode);
    glUniform3f(p.Loc("uFogColor"), fog.color.r, fog.color.g, fog.color.b);
    glUniform3f(p.Loc("uFogParams"), fog.start, fog.end, fog.density);
    if (view) glUniform3f(p.Loc("uCameraPos"), view->cameraPosition.x, view->cameraPosition.y, view->cameraPosition.z);
  }

  // Shared by DrawDynamic and DrawUi. Batches are drawn in the order given, blended and without
  // writing depth, so the order decides what covers what. Depth testing is left to the caller: on
  // for the scene, off for the UI.
  void DrawFlat(const Matrix4x4& viewProj, const FogData& fog, const ViewData* view, std::span<const DynamicVertex> vertices,
                std::span<const std::uint32_t> indices, std::span<const DynamicBatch> batches, int* drawCalls) {
    if (vertices.empty() || indices.empty()) return;
    StreamGeometry(vertices, indices);
    glUseProgram(flat.id);
    glUniformMatrix4fv(flat.Loc("uViewProj"), 1, GL_FALSE, viewProj.m.data());
    glUniform1i(flat.Loc("uMainTex"), 0);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    for (const auto& b : batches) {
      // Additive drawing adds the source scaled by its alpha and leaves the target's alpha as it
      // was. The other branch is ordinary alpha blending, with coverage accumulated in alpha.
      if (b.blend == BlendMode::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      FogData f = b.fog ? fog : FogData{};
      // Fogging towards black makes added light fade out with distance. With the real fog colour,
      // each far particle would add that colour on top of a background that is already fogged.
      if (b.blend == BlendMode::Additive) f.color = Color::black();
      SetFog(flat, f, view);
      BindTexture(b.texture);
      // The start is in bytes and indices take 4 each, so a batch starting at index 6 begins at
      // byte 24.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT, Offset(b.firstIndex * 4));
      if (drawCalls) ++*drawCalls;
    }
    // Depth writes must be back on, as the mask also blocks depth clears.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
};

// GLSL wants the version directive ahead of everything but comments and blanks, so bodies must
// come without one. The es flag picks the OpenGL ES 3.0 dialect instead of desktop 3.3.
std::string GlBackend::ShaderSource(const char* body, bool es) {
  return std::string(es ? "#version 300 es\n" : "#version 330 core\n") + body;
}

// Needs a current GL context. On failure it returns early with ok() still false, so the owner
// should check that before drawing.
GlBackend::GlBackend(int samples) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.samples = std::max(0, samples);
  // The version comes as major times 10 plus minor, so 3.3 reads as 33 and 4.1 as 41.
  if (epoxy_gl_version() < 33) {
    Log::Error("GlBackend: OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version()));
    return;
  }
  // The lit and sea programs share the vertex shader and the head of the fragment shader, which
  // lets DrawMeshes set nearly all uniforms for both through the same code.
  s.lit.id = Link(gl_shaders::kLitVertex, std::string(gl_shaders::kLitFragmentHead) + gl_shaders::kLitFragment);
  s.sea.id = Link(gl_shaders::kLitVertex, std::string(gl_shaders::kLitFragmentHead) + gl_shaders::kSeaFragment);
  s.depth.id = Link(gl_shaders::kDepthVertex, gl_shaders::kDepthFragment);
  s.flat.id = Link(gl_shaders::kFlatVertex, gl_shaders::kFlatFragment);
  if (!s.lit.id || !s.sea.id || !s.depth.id || !s.flat.id) return;
  glGenTextures(1, &s.white);
  glBindTexture(GL_TEXTURE_2D, s.white);
  const std::uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glFrontFace(GL_CW);  // see mesh.h: front faces wind clockwise
  glCullFace(GL_BACK);
  // Less-or-equal lets a fragment at exactly the cleared depth of 1.0 pass, and lets a later
  // surface at equal depth replace an earlier one.
  glDepthFunc(GL_LEQUAL);
  s.ok = true;
}

// The GL context must still be current here, because every object is released through it.
GlBackend::~GlBackend() {
  Impl& s = *impl_;
  if (!s.ok) return;
  for (auto& [k, m] : s.meshes) s.DeleteMesh(m);
  for (auto& [k, t] : s.textures) s.DeleteTexture(t);
  glDeleteTextures(1, &s.white);
  glDeleteProgram(s.lit.id);
  glDeleteProgram(s.sea.id);
  glDeleteProgram(s.depth.id);
  glDeleteProgram(s.flat.id);
  if (s.frameFbo) {
    glDeleteFramebuffers(1, &s.frameFbo);
    glDeleteRenderbuffers(1, &s.frameColor);
    glDeleteRenderbuffers(1, &s.frameDepth);
    glDeleteFramebuffers(1, &s.resolvedFbo);
    glDeleteRenderbuffers(1, &s.resolvedColor);
  }
  if (s.shadowFbo) {
    glDeleteFramebuffers(1, &s.shadowFbo);
    glDeleteTextures(1, &s.shadowTex);
  }
  if (s.dynVao) {
    glDeleteVertexArrays(1, &s.dynVao);
    glDeleteBuffers(1, &s.dynVbo);
    glDeleteBuffers(1, &s.dynIbo);
  }
}

bool GlBackend::ok() const { return impl_->ok; }

// Resets the per-frame state and directs drawing to the frame target. The size is raised to at
// least 1 by 1, since a minimised window can report 0 and an empty target can't be complete.
void GlBackend::BeginFrame(int width, int height) {
  Impl& s = *impl_;
  stats_ = {};
  s.frameDone = false;
  s.shadowReady = false;
  // The counter rises before the test, so the first sweep is on frame 120. A dead entry may linger
  // until then; Upload and Prepare catch the case where its address is reused sooner.
  if (++s.frame % 120 == 0) s.Purge();
  s.EnsureFrame(std::max(1, width), std::max(1, height));
  glBindFramebuffer(GL_FRAMEBUFFER, s.frameFbo);
  glViewport(0, 0, s.frameW, s.frameH);
}

// Null selects the frame target. Only the framebuffer changes; the viewport is set by the draw
// calls from their view.
void GlBackend::BeginTarget(RenderTexture* target) {
  Impl& s = *impl_;
  if (target) {
    if (Impl::GpuTexture* g = s.Prepare(*target)) {
      glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
      return;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, s.frameFbo);
}

void GlBackend::Clear(const Rect& viewport, bool clearColor, Color color, bool clearDepth) {
  if (!clearColor && !clearDepth) return;
  // glClear ignores the viewport but obeys the scissor rectangle, so this is what confines the
  // clear to one view's part of the target.
  glEnable(GL_SCISSOR_TEST);
  glScissor(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
            static_cast<GLsizei>(viewport.height));
  glClearColor(color.r, color.g, color.b, color.a);
  // Clearing obeys the write masks too. If an earlier pass had left depth or colour writes off,
  // the clear would silently do nothing to that buffer.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear((clearColor ? GL_COLOR_BUFFER_BIT : 0u) | (clearDepth ? GL_DEPTH_BUFFER_BIT : 0u));
  glDisable(GL_SCISSOR_TEST);
}

// Draws the casters' depth as seen from the light. The caller's framebuffer is restored but not
// its viewport, which DrawMeshes and the other draws set anyway. An empty list still yields a
// usable map, cleared to the farthest depth, in which nothing is shadowed.
void GlBackend::RenderShadowMap(std::span<const DrawItem> casters, const Matrix4x4& lightViewProjection, int size) {
  Impl& s = *impl_;
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  s.EnsureShadowMap(std::clamp(size, 256, 4096));
  glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
  glViewport(0, 0, s.shadowSize, s.shadowSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // Both sides of a surface cast, so open or single-sided meshes leave no gaps in their shadows.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths slightly away from the light, more so on steep slopes, so that a surface
  // doesn't shadow itself in stripes through rounding.
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(s.depth.id);
  glUniformMatrix4fv(s.depth.Loc("uViewProj"), 1, GL_FALSE, lightViewProjection.m.data());
  const GLint modelLoc = s.depth.Loc("uModel");
  for (const auto& item : casters) {
    Impl::GpuMesh* g = s.Upload(*item.mesh);
    glBindVertexArray(g->vao);
    glUniformMatrix4fv(modelLoc, 1, GL_FALSE, item.model.m.data());
    glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    ++stats_.shadowCasters;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  s.shadowReady = true;
}

// Draws the items in the given order without sorting, so the caller places transparent ones after
// what should show through them. Program, material and shadow uniforms are sent only when they
// change, so neighbours sharing a material are cheaper. Mesh and material must not be null.
void GlBackend::DrawMeshes(const ViewData& view, const LightData& light, const FogData& fog, std::span<const DrawItem> items) {
  Impl& s = *impl_;
  glViewport(static_cast<GLint>(view.viewport.x), static_cast<GLint>(view.viewport.y),
             static_cast<GLsizei>(view.viewport.width), static_cast<GLsizei>(view.viewport.height));
  glEnable(GL_DEPTH_TEST);
  // Shadows need both the light's wish and a map drawn since BeginFrame.
  const bool shadows = light.shadows && s.shadowReady;
  glActiveTexture(GL_TEXTURE1);
  if (s.shadowTex) {
    glBindTexture(GL_TEXTURE_2D, s.shadowTex);
  } else {
    // The shadow sampler must still see a depth texture; make a tiny one.
    s.EnsureShadowMap(256);
    glBindTexture(GL_TEXTURE_2D, s.shadowTex);
  }
  // The lit program draws every surface but the sea and the sky, which have their own; a switch
  // sets the frame's uniforms of the program switched to.
  Impl::Program* program = nullptr;
  // Locations for the program in use, refreshed by the lambda below. They differ between programs,
  // so none may be carried across a switch.
  GLint modelLoc = -1, normalLoc = -1, colorLoc = -1, emissionLoc = -1, litLoc = -1, glossLoc = -1, uvLoc = -1,
        shadowsLoc = -1, zenithLoc = -1, horizonLoc = -1, foamLoc = -1;
  auto use = [&](Impl::Program& p) {
    program = &p;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, view.viewProjection.m.data());
    glUniform1i(p.Loc("uMainTex"), 0);
    glUniform1i(p.Loc("uShadowMap"), 1);
    const Vector3 d = light.direction;
    glUniform3f(p.Loc("uLightDir"), d.x, d.y, d.z);
    // A disabled light is sent as black, which leaves the ambient colours in place without needing
    // a separate shader switch.
    const Color lc = light.enabled ? light.color : Color::black();
    glUniform3f(p.Loc("uLightColor"), lc.r, lc.g, lc.b);
    glUniform3f(p.Loc("uAmbientSky"), light.ambientSky.r, light.ambientSky.g, light.ambientSky.b);
    glUniform3f(p.Loc("uAmbientGround"), light.ambientGround.r, light.ambientGround.g, light.ambientGround.b);
    glUniformMatrix4fv(p.Loc("uShadowViewProj"), 1, GL_FALSE, light.shadowViewProjection.m.data());
    glUniform1f(p.Loc("uShadowStrength"), light.shadowStrength);
    glUniform1f(p.Loc("uShadowBias"), light.shadowBias);
    glUniform1f(p.Loc("uShadowNormalOffset"), light.shadowNormalOffset);
    // Width of one shadow map pixel in texture coordinates, for example 1 / 2048 or about 0.0005.
    glUniform1f(p.Loc("uShadowTexel"), s.shadowSize > 0 ? 1.0f / static_cast<float>(s.shadowSize) : 0.0f);
    s.SetFog(p, fog, &view);
    modelLoc = p.Loc("uModel"), normalLoc = p.Loc("uNormalMatrix"), colorLoc = p.Loc("uColor");
    emissionLoc = p.Loc("uEmission"), litLoc = p.Loc("uLit"), glossLoc = p.Loc("uGloss");
    uvLoc = p.Loc("uUvScaleOffset"), shadowsLoc = p.Loc("uShadows");
    if (&p == &s.sea) {
      zenithLoc = p.Loc("uZenith"), horizonLoc = p.Loc("uHorizon"), foamLoc = p.Loc("uFoam[0]");
      glUniform1f(p.Loc("uTime"), view.time);
    }
  };
  const Material* current = nullptr;
  int currentShadows = -1;
  for (const auto& item : items) {
    const Material* m = item.material;
    const bool sea = m->shader() == ShaderKind::Water || m->shader() == ShaderKind::Sky;
    if (Impl::Program& wanted = sea ? s.sea : s.lit; program != &wanted) {
      use(wanted);
      // Uniform values belong to a program, so what was sent to the other one doesn't count.
      // Forgetting the material and the shadow state forces both to be sent again.
      current = nullptr;
      currentShadows = -1;
    }
    if (m != current) {
      current = m;
      const Color c = m->color();
      glUniform4f(colorLoc, c.r, c.g, c.b, c.a);
      const Color e = m->emissionColor();
      glUniform3f(emissionLoc, e.r, e.g, e.b);
      glUniform1i(litLoc, ShaderCode(m->shader()));
      if (sea) SetSkyAndSea(*m, zenithLoc, horizonLoc, foamLoc);
      glUniform1f(glossLoc, m->glossiness());
      glUniform4f(uvLoc, m->mainTextureScale().x, m->mainTextureScale().y, m->mainTextureOffset().x, m->mainTextureOffset().y);
      s.BindTexture(m->mainTexture().get());
      if (m->doubleSided()) glDisable(GL_CULL_FACE); else glEnable(GL_CULL_FACE);
      if (m->transparent()) {
        glEnable(GL_BLEND);
        if (m->renderMode() == RenderMode::Additive)
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are still hidden by nearer opaque ones but write no depth, so they
        // don't block other transparent surfaces drawn after them.
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
    }
    // 0 is no shadow, 1 hard and 2 soft. It is decided per item, as two items sharing a material
    // may differ in receiveShadows.
    const int wantShadows = shadows && item.receiveShadows ? (light.softShadows ? 2 : 1) : 0;
    if (wantShadows != currentShadows) {
      glUniform1i(shadowsLoc, wantShadows);
      currentShadows = wantShadows;
    }
    Impl::GpuMesh* g = s.Upload(*item.mesh);
    glBindVertexArray(g->vao);
    glUniformMatrix4fv(modelLoc, 1, GL_FALSE, item.model.m.data());
    float nm[9];
    Mat3FromModel(item.model, nm);
    glUniformMatrix3fv(normalLoc, 1, GL_FALSE, nm);
    glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    ++stats_.meshes;
    stats_.triangles += g->indexCount / 3;
  }
  // The last item may have been transparent, so blending and depth writes are put back for
  // whatever is drawn next.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// Depth testing stays on, so solid scene objects drawn earlier hide this geometry where they are
// nearer.
void GlBackend::DrawDynamic(const ViewData& view, const FogData& fog, std::span<const DynamicVertex> vertices,
                            std::span<const std::uint32_t> indices, std::span<const DynamicBatch> batches) {
  glViewport(static_cast<GLint>(view.viewport.x), static_cast<GLint>(view.viewport.y),
             static_cast<GLsizei>(view.viewport.width), static_cast<GLsizei>(view.viewport.height));
  glEnable(GL_DEPTH_TEST);
  impl_->DrawFlat(view.viewProjection, fog, &view, vertices, indices, batches, &stats_.drawCalls);
  stats_.triangles += static_cast<int>(indices.size() / 3);
}

// Turns quads in pixel coordinates into one indexed stream and draws it over the bound target.
// Later quads cover earlier ones, as depth testing is off.
void GlBackend::DrawUi(std::span<const UiQuad> quads, int width, int height) {
  Impl& s = *impl_;
  s.uiVertices.clear();
  s.uiIndices.clear();
  s.uiBatches.clear();
  for (const auto& q : quads) {
    const Color32 c = Color(q.r, q.g, q.b, q.a).ToColor32();
    const auto base = static_cast<std::uint32_t>(s.uiVertices.size());
    s.uiVertices.push_back({q.x0, q.y0, 0, q.u0, q.v0, c});
    s.uiVertices.push_back({q.x0, q.y1, 0, q.u0, q.v1, c});
    s.uiVertices.push_back({q.x1, q.y1, 0, q.u1, q.v1, c});
    s.uiVertices.push_back({q.x1, q.y0, 0, q.u1, q.v0, c});
    const auto first = static_cast<std::uint32_t>(s.uiIndices.size());
    // Two triangles share the corners 0 and 2. The second quad has base 4, so its indices are 4,
    // 5, 6, 4, 6, 7.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) s.uiIndices.push_back(base + i);
    const Texture* tex = q.texture;
    // Only neighbours are merged, because gathering all quads of a texture would change what
    // covers what. Textures A, A, B, A give three batches of 12, 6 and 6 indices.
    if (!s.uiBatches.empty() && s.uiBatches.back().texture == tex)
      s.uiBatches.back().indexCount += 6;
    else
      s.uiBatches.push_back({tex, BlendMode::Alpha, false, first, 6});
  }
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  Matrix4x4 ortho;
  // Maps pixels to clip space with the origin at the bottom left. At a width of 800, x = 0 gives
  // -1, x = 400 gives 400 * 0.0025 - 1 = 0 and x = 800 gives 1.
  ortho.at(0, 0) = 2.0f / static_cast<float>(width);
  ortho.at(1, 1) = 2.0f / static_cast<float>(height);
  ortho.at(0, 3) = -1.0f;
  ortho.at(1, 3) = -1.0f;
  s.DrawFlat(ortho, FogData{}, nullptr, s.uiVertices, s.uiIndices, s.uiBatches, &stats_.drawCalls);
  stats_.uiQuads += static_cast<int>(quads.size());
  glEnable(GL_DEPTH_TEST);
}

void GlBackend::EndFrame() {
  Impl& s = *impl_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.frameFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolvedFbo);
  // Blitting from a multisampled to a plain target averages the samples. GL requires equal
  // rectangles for this, which is why both targets share one size and any scaling waits until
  // Present.
  glBlitFramebuffer(0, 0, s.frameW, s.frameH, 0, 0, s.frameW, s.frameH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  s.frameDone = true;
  // With no vertex array bound, later buffer bindings made elsewhere can't alter one of the cached
  // arrays.
  glBindVertexArray(0);
}

// Copies the resolved frame into the texture, resizing it if needed. Returns false before the
// first frame and between BeginFrame and EndFrame. Rows arrive bottom first, as GL reads them, and
// the call waits for the GPU to finish drawing.
bool GlBackend::ReadFrame(Texture2D& into) {
  Impl& s = *impl_;
  if (!s.frameFbo || !s.frameDone) return false;
  if (into.width() != s.frameW || into.height() != s.frameH) into.Reinitialize(s.frameW, s.frameH);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolvedFbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, s.frameW, s.frameH, GL_RGBA, GL_UNSIGNED_BYTE, into.mutableData().data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  into.Apply();
  return true;
}

// Reads a render texture directly, as it has a single sample and needs no resolve. Prepare creates
// the GPU side if the target was never used or has changed size, and its pixels are then undefined
// until something is drawn.
bool GlBackend::ReadTarget(RenderTexture& target, Texture2D& into) {
  Impl& s = *impl_;
  Impl::GpuTexture* g = s.Prepare(target);
  if (!g || !g->fbo) return false;
  if (into.width() != g->width || into.height() != g->height) into.Reinitialize(g->width, g->height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g->fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, g->width, g->height, GL_RGBA, GL_UNSIGNED_BYTE, into.mutableData().data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  into.Apply();
  return true;
}

// Copies the resolved frame to the window's framebuffer; swapping buffers is left to the caller.
// Call it after EndFrame, which fills the source.
void GlBackend::Present(int windowWidth, int windowHeight) {
  Impl& s = *impl_;
  if (!s.frameFbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolvedFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Equal sizes copy pixel for pixel; otherwise the picture is stretched with smoothing to fill
  // the window, without keeping its proportions.
  const bool same = windowWidth == s.frameW && windowHeight == s.frameH;
  glBlitFramebuffer(0, 0, s.frameW, s.frameH, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
