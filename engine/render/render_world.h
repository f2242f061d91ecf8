#pragma once
// The per-engine registry of what can be drawn: cameras, the directional light, renderers, the
// scene-wide settings and the built-in meshes and materials. Components register themselves while
// they are active and enabled. RenderWorld::Of(engine) finds it or installs it.
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/render/render_settings.h"

namespace engine {

class Engine;
class Camera;
class Light;
class Renderer;
class Mesh;
class Material;
class GameObject;
class Scene;

enum class PrimitiveType { Cube, BevelledCube, Sphere, Capsule, Cylinder, Plane, Quad };
inline constexpr int kPrimitiveTypeCount = 7;

class RenderWorld {
 public:
  // Renderers registered before the list grows: room for every renderer of a level, so that an
  // effect shown in play registers without allocating.
  static constexpr std::size_t kReservedRenderers = 4096;
  explicit RenderWorld(Engine& engine) : engine_(engine) { renderers_.reserve(kReservedRenderers); }
  static RenderWorld& Of(Engine& engine);
  // Only when one exists; nullptr otherwise.
  static RenderWorld* Find(Engine& engine);

  Engine& engine() const { return engine_; }
  RenderSettings& settings() { return settings_; }
  const RenderSettings& settings() const { return settings_; }

  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Light*>& lights() const { return lights_; }
  // The listed renderers in the order they were registered.
  const std::vector<Renderer*>& renderers();
  // The light that lights the scene: the brightest enabled directional light.
  Light* sun() const;
  // The first enabled camera tagged "MainCamera".
  Camera* mainCamera() const;

  // The generator that purely visual randomness draws from (particle directions, sizes, colours),
  // apart from the engine's shared one: how many particles an effect shows never changes what the
  // game draws, so a seeded run plays the same whatever its effects look like.
  Random& effectsRandom() { return effectsRandom_; }

  // Shared built-in meshes ("Cube", "Sphere", ...) and the default lit white material.
  const std::shared_ptr<Mesh>& builtinMesh(PrimitiveType type);
  const std::shared_ptr<Material>& defaultMaterial();

  void Register(Camera* c) { Add(cameras_, c); }
  void Unregister(Camera* c) { Remove(cameras_, c); }
  void Register(Light* l) { Add(lights_, l); }
  void Unregister(Light* l) { Remove(lights_, l); }
  // Constant time: a renderer knows its place in the list, and leaving leaves a hole that the
  // next look at the list closes, keeping the order.
  void Register(Renderer* r);
  void Unregister(Renderer* r);

 private:
  void CloseHoles();
  template <class T>
  static void Add(std::vector<T*>& list, T* item) {
    for (T* x : list)
      if (x == item) return;
    list.push_back(item);
  }
  template <class T>
  static void Remove(std::vector<T*>& list, T* item) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == item) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }

  Engine& engine_;
  RenderSettings settings_;
  Random effectsRandom_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<Renderer*> renderers_;
  size_t rendererHoles_ = 0;
  std::array<std::shared_ptr<Mesh>, kPrimitiveTypeCount> builtin_{};
  std::shared_ptr<Material> defaultMaterial_;
};

// A new object with a mesh filter and mesh renderer drawing the built-in mesh with the default
// material (no collider: physics adds its own).
GameObject* CreatePrimitive(Scene& scene, PrimitiveType type, const char* name = nullptr);

}  // namespace engine
