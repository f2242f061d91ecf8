/*
 * Launches a bullet, finds the first thing it meets and settles that hit exactly once. Hits arrive
 * by two ways: contacts reported by physics, and a ray along the path of the last step, which
 * catches what the contacts missed. Both end in Hit, which pushes the struck body, charges a
 * fighter's balance, shows the effects and removes the bullet. The last position, velocity and
 * step time are shared by both ways and describe the bullet before the step being examined.
 * OnEnable resets this state for reuse, so it has to run before Shoot.
 */
#include "game/combat/bullet.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "game/combat/blood_effect.h"
#include "game/combat/bullet_tracer.h"
#include "game/combat/fighter_balance.h"
#include "game/combat/player.h"
#include "game/combat/player_manager.h"
#include "game/data/data.h"
#include "game/effects/effect_pools.h"
#include "game/effects/shake_requests.h"
#include "game/flow/game_manager.h"
#include "game/support/sound_manager.h"

void Bullet::Setup(Links links) {
  _rigidbody = links.rigidbody;
  _hitfx = links.hitfx;
  _renderer = links.renderer;
  _enemyBulletMaterial = std::move(links.enemyBulletMaterial);
}

// The first enabling notes the authored power, material and streak colours; later ones put them
// back and clear the last flight. Without this a reused bullet could keep an enemy's red look or
// count as already spent.
void Bullet::OnEnable() {
  Look& look = _look.value;
  BulletTracer* tracer = GetComponent<BulletTracer>();
  engine::LineRenderer* line = tracer ? tracer->line() : nullptr;
  if (!look.noted) {
    look.noted = true;
    look.bulletPower = _bulletPower;
    if (_renderer) look.material = _renderer->sharedMaterial();
    if (line) {
      look.tracerStart = line->startColor();
      look.tracerEnd = line->endColor();
    }
    return;
  }
  _bulletPower = look.bulletPower;
  if (_renderer && look.material) _renderer->set_sharedMaterial(look.material);
  if (line) {
    line->set_startColor(look.tracerStart);
    line->set_endColor(look.tracerEnd);
  }
  _shooter.reset();
  _hit = false;
  _tracking = false;
  _lastPosition = {};
  _lastVelocity = {};
  _lastStepTime = 0;
}

// The impulse is direction times shootPower, so a direction that is not of unit length changes the
// launch speed. The enemy look is only ever put on here; taking it off is left to OnEnable.
void Bullet::Shoot(engine::Vector3 direction, float shootPower, bool isEnemy, float bulletPower, Player* shooter) {
  _shooter = shooter;
  _bulletPower = bulletPower;
  if (isEnemy && _enemyBulletMaterial && _renderer) _renderer->set_sharedMaterial(_enemyBulletMaterial);
  // An enemy's streak burns red, the user's yellow.
  if (auto* tracer = GetComponent<BulletTracer>(); tracer && tracer->line() && isEnemy) {
    tracer->line()->set_startColor(engine::Color(1.0f, 0.45f, 0.35f, 1.0f));
    tracer->line()->set_endColor(engine::Color(1.0f, 0.2f, 0.15f, 0.0f));
  }
  engine::Rigidbody* body = _rigidbody ? _rigidbody.get() : GetComponent<engine::Rigidbody>();
  if (!body) return;
  body->AddForce(direction * shootPower, engine::ForceMode::Impulse);
  // Watched from the launch on, so that a hit in the very first step is seen too.
  if (auto* world = engine().Get<engine::PhysicsWorld>()) {
    // Sampled after the impulse, because the path check needs the launch velocity: with a speed of
    // zero it reports nothing.
    _lastPosition = body->position();
    _lastVelocity = body->velocity();
    _lastStepTime = world->simulatedTime();
    _tracking = true;
  }
}

void Bullet::OnCollisionEnter(const engine::Collision& collision) {
  if (_hit) return;
  // A contact without points falls back to the bullet's own position.
  const engine::Vector3 at = collision.contactCount > 0 ? collision.GetContact(0).point : transform()->position();
  // Within one step the bullet may have met something before the contact reported here (a moving
  // body whose contact was solved unreported, or one it passed through): the first thing along its
  // path is what it hit.
  engine::RaycastHit first;
  // The path wins only if its hit is nearer than the contact by more than the slop. Otherwise both
  // are taken for the same touch, and the contact is used with its own solved values.
  if (StruckAlongPath(first) && first.distance < engine::Vector3::Distance(_lastPosition, at) - kContactSlop) {
    HitAlongPath(first);
    return;
  }
  Hit(collision.collider, collision.rigidbody, collision.relativeVelocity, at);
}

void Bullet::FixedUpdate() {
  engine::Rigidbody* body = _rigidbody ? _rigidbody.get() : GetComponent<engine::Rigidbody>();
  auto* world = engine().Get<engine::PhysicsWorld>();
  if (_hit || !body || !world) return;
  const double now = world->simulatedTime();
  // Simulated time has to move on before the path is looked at again, so one step is not examined
  // twice.
  if (!_tracking || now > _lastStepTime) {
    engine::RaycastHit first;
    if (StruckAlongPath(first)) {
      HitAlongPath(first);
      return;
    }
    // The end of a clear step becomes the start of the next one. After a hit the old values stay,
    // since HitAlongPath has just used them.
    _lastPosition = body->position();
    _lastVelocity = body->velocity();
    _lastStepTime = now;
    _tracking = true;
  }
}

// Rebuilds the last step as a straight segment from the stored position and velocity. At 50 m/s
// and a step of 0.02 s the ray is 1 m long plus the slop. No tracking, no elapsed time or no speed
// means no hit, which also protects the division by speed below.
bool Bullet::StruckAlongPath(engine::RaycastHit& hit) const {
  auto* world = engine().Get<engine::PhysicsWorld>();
  const float step = world ? static_cast<float>(world->simulatedTime() - _lastStepTime) : 0.0f;
  const float speed = _lastVelocity.magnitude();
  if (!_tracking || step <= 0 || speed <= 0) return false;
  // Nearest first; the shooter's own body is looked through.
  static thread_local std::vector<engine::RaycastHit> hits;
  // All layers but the bullet's own: on layer 8 only bit 256 is cleared, so bullets sharing the
  // layer do not stop each other.
  const int mask = ~(1 << gameObject()->layer());
  world->RaycastAll(_lastPosition, _lastVelocity / speed, hits, speed * step + kContactSlop, mask,
                    engine::QueryTriggerInteraction::Ignore);
  const Player* shooter = _shooter.get();
  for (const engine::RaycastHit& h : hits) {
    // Looked up through the parents, so a limb of the shooter is passed over as well.
    if (shooter && h.collider && h.collider->GetComponentInParent<Player>() == shooter) continue;
    hit = h;
    return true;
  }
  return false;
}

void Bullet::HitAlongPath(const engine::RaycastHit& hit) {
  engine::Rigidbody* body = _rigidbody ? _rigidbody.get() : GetComponent<engine::Rigidbody>();
  // Without a rigid body the struck thing counts as standing still.
  const engine::Vector3 other = hit.rigidbody ? hit.rigidbody->GetPointVelocity(hit.point) : engine::Vector3{};
  // A bullet that kept its speed went through without the contact being solved: it hands over its
  // momentum here, as the contact would have.
  const bool solved = body && (body->velocity() - _lastVelocity).magnitude() > kDeflection * _lastVelocity.magnitude();
  if (!solved && body && hit.rigidbody)
    hit.rigidbody->AddForceAtPosition((_lastVelocity - other) * body->mass(), hit.point, engine::ForceMode::Impulse);
  // Told before Hit, while the bullet is still active and its velocity record describes the
  // impact.
  TellTouched(hit, other);
  // Here the velocity is the struck thing's as seen from the bullet, the reverse of what
  // TellTouched reports to the other side.
  Hit(hit.collider, hit.rigidbody, other - _lastVelocity, hit.point);
}

// Builds the collision as the struck object would have received it, with the bullet as the other
// party and the normal turned round, and passes it to the listeners. Blocks and crates thus react
// to a path hit as they do to a contact.
void Bullet::TellTouched(const engine::RaycastHit& hit, engine::Vector3 otherVelocity) {
  engine::Collision c;
  c.collider = GetComponent<engine::Collider>();
  c.rigidbody = _rigidbody.get();
  c.relativeVelocity = _lastVelocity - otherVelocity;
  c.contactCount = 1;
  c.contactBuffer[0] = {hit.point, hit.normal * -1.0f, 0, hit.collider, c.collider};
  auto tell = [&](engine::GameObject* go) {
    for (const auto& component : go->components())
      if (auto* listener = dynamic_cast<engine::CollisionListener*>(component.get());
          listener && component->isActiveAndEnabled())
        listener->OnCollisionEnter(c);
  };
  engine::GameObject* struck = hit.collider ? hit.collider->gameObject() : nullptr;
  if (struck) tell(struck);
  // Collider and body may sit on different objects; the test keeps a shared object from being told
  // twice.
  if (hit.rigidbody && hit.rigidbody->gameObject() != struck) tell(hit.rigidbody->gameObject());
}

// Takes the velocity of the struck thing relative to the bullet. The flag is set before anything
// else happens, so a further contact in the same step does nothing.
void Bullet::Hit(engine::Collider* collider, engine::Rigidbody* struckBody, engine::Vector3 relativeVelocity,
                 engine::Vector3 here) {
  if (_hit) return;
  _hit = true;
  engine::Engine& e = engine();
  // The body's object is preferred to the collider's; the fighter is then searched from there
  // upwards.
  engine::GameObject* touched = struckBody ? struckBody->gameObject() : collider ? collider->gameObject() : nullptr;
  Player* victim = touched ? touched->GetComponentInParent<Player>() : nullptr;
  const bool own = victim && victim == _shooter.get();
  // Touching the shooter still spends the bullet, but gives no push, no balance loss and no blood.
  if (own) victim = nullptr;
  GameManager* gm = GameManager::instance();
  if (engine::Rigidbody* other = own ? nullptr : struckBody) {
    // Points from the impact to the body's position. Being normalized, the push has the strength
    // _bulletPower however far apart the two are.
    engine::Vector3 impulse = (other->position() - here).normalized() * _bulletPower;
    if (victim && victim->isEnemy() && gm && gm->data() && gm->data()->user.testEnemyBullet)
      impulse += engine::Vector3{0, 25, 0};
    other->AddForce(impulse, engine::ForceMode::Impulse);
    // The fighter's balance pays for the whole hit: the bullet's own momentum, which the contact
    // has already handed over, and the push.
    if (FighterBalance* balance = victim ? touched->GetComponentInParent<FighterBalance>() : nullptr) {
      const float mass = _rigidbody ? _rigidbody->mass() : 0.0f;
      // Subtracting turns the relative velocity back into the bullet's direction: with mass 0.02
      // and a still target, -50 m/s adds 1 unit of momentum along the flight.
      balance->TakeHit(impulse - relativeVelocity * mass);
    }
  }
  ShowHit(victim, here);
  // Out of the world at once: nothing else is touched by a spent bullet in the steps left before
  // it is gone.
  gameObject()->SetActive(false);
  e.scene().Destroy(gameObject());
}

void Bullet::ShowHit(const Player* victim, engine::Vector3 here) {
  engine::Engine& e = engine();
  EffectPools& pools = EffectPools::Of(e);
  // Under the containers of the manager this bullet was fired under (the game's when it has none).
  GameManager* gm = GameManager::instance();
  PlayerManager* pm = GetComponentInParent<PlayerManager>();
  if (!pm && gm) pm = gm->player();
  if (victim) {
    engine::Transform* parent = pm && pm->effectParent() ? pm->effectParent()->transform() : nullptr;
    // A missing template costs only the blood; the shake below still comes, chosen by whether the
    // user or an enemy was hit.
    if (engine::GameObject* tmpl = e.resources().LoadTemplate("Effects/Bloods")) {
      engine::GameObject* blood = pools.Play(*tmpl, here, transform()->rotation(), parent);
      if (auto* fx = blood->GetComponent<BloodEffect>()) fx->Set(victim->bloodEffectType());
    }
    ShakeRequests::Of(e).Add(victim->isUser() ? ShakeRequests::kUserHit : ShakeRequests::kEnemyHit);
  }
  engine::Transform* bullets = pm && pm->bulletParent() ? pm->bulletParent()->transform() : nullptr;
  if (_hitfx) pools.Play(*_hitfx, here, engine::Quaternion::identity(), bullets);
  const BulletTracer* tracer = GetComponent<BulletTracer>();
  // Without a tracer no streak is looked up, so copy stays null and the tracer is not touched in
  // the lines below.
  engine::GameObject* way = tracer ? e.resources().LoadTemplate("Effects/Tracer") : nullptr;
  if (engine::GameObject* copy = way ? pools.Play(*way, here) : nullptr)
    if (auto* fade = copy->GetComponent<TracerFade>(); fade && tracer->line())
      fade->Show(tracer->start(), here, tracer->line()->startColor());
  if (gm && gm->sound()) gm->sound()->PlaySe(victim ? "hit_flesh" : "hit_block", victim ? 0.0f : -6.0f);
}


void Bullet::Update() {
  // A bullet that met nothing is removed once it has fallen below height -20, without any hit
  // effects.
  if (transform()->position().y < -20) engine().scene().Destroy(gameObject());
}
