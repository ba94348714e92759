#pragma once
// Projectile records by index and by module key.
class ProjectileTable {};
