#pragma once
// Bullet's own allocations (collision objects, shapes, broadphase proxies, contact algorithms,
// its arrays) go to the engine's block pool, so that a spawn or a new contact in a steady
// frame reaches the heap no more than the engine's objects do. Installed before main, once
// for the process: every Bullet block is then made and released by the same functions.

namespace Engine::PhysicsDetail
{

// Makes sure the pool is Bullet's allocator; idempotent. PhysicsDetail.h calls it from an
// initializer, which links the installation before main into any program that simulates.
void UseBlockPoolForBullet() noexcept;

} // namespace Engine::PhysicsDetail
