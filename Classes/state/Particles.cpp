/*
 * Keeps a race's particles in one vector that is aged, moved and thinned out once per frame.
 * Particles enter at the back through addParticle, updateParticles advances them by a fixed 1/30 s
 * and drops the finished ones, and the getters read single fields by index. The type number alone
 * decides how a particle changes and when it ends. Removal shifts later particles down, so an
 * index holds only until the next update or clear, and particle_count has to be set again wherever
 * the vector changes size.
 */
#include "state/Particles.h"

#include "state/GameData.h"
#include "state/Random.h"

#include <algorithm>
#include <numbers>
#include <utility>

namespace
{

// One frame, in the single precision the particle fields are kept in.
constexpr float kFrame = 1.0f / 30.0f;
// The smallest life of a group with no particles.
constexpr float kNoLife = 2147483648.0f;

bool isDebris(int32_t type)
{
    return type >= 100 && type <= 105;
}

} // namespace

void ParticleTables::addParticle(Vec3f position, Vec3f direction, float life, float speed, float growth_speed,
                                 float size, int32_t texture_id, int32_t type, const std::string& text)
{
    Particle p;
    p.position = position;
    p.direction = direction;
    // The starting life is kept twice: life counts down, while life_length stays as the divisor
    // for fading and the reference for age.
    p.life = life;
    p.life_length = life;
    p.speed = speed;
    p.texture_id = texture_id;
    p.alpha = 1.0f;
    p.size = size;
    // The random angle is drawn for type 4 too and then overwritten, so each added particle makes
    // one draw whatever its type.
    p.angle = rand_FloatRange(0.0f, std::numbers::pi_v<float>);
    if (type == 4)
        p.angle = std::numbers::pi_v<float>;
    p.type = type;
    p.growth_speed = growth_speed;
    if (type == 3)
        p.text = text;
    particles.push_back(std::move(p));
    particle_count = static_cast<int32_t>(particles.size());
}

void ParticleTables::addParticle(Vec3f position, Vec3f direction, float life, float speed, float growth_speed,
                                 float size, int32_t texture_id, int32_t type)
{
    addParticle(position, direction, life, speed, growth_speed, size, texture_id, type, std::string());
}

void ParticleTables::updateParticles()
{
    // A first pass is needed because shedding compares each particle with the shortest life in its
    // group, known only once the whole list has been seen.
    int32_t debrisCount = 0;
    int32_t ordinaryCount = 0;
    float debrisMinLife = kNoLife;
    float ordinaryMinLife = kNoLife;
    for (const Particle& p : particles)
    {
        if (isDebris(p.type))
        {
            ++debrisCount;
            debrisMinLife = std::min(debrisMinLife, p.life);
        }
        else
        {
            ++ordinaryCount;
            ordinaryMinLife = std::min(ordinaryMinLife, p.life);
        }
    }
    const bool shedOrdinary = ordinaryCount >= kOrdinaryShedCount;
    const bool shedDebris = debrisCount >= kDebrisShedCount;

    // Survivors are compacted in place, so the list keeps its order and
    // everything marked goes at once.
    size_t kept = 0;
    for (size_t i = 0; i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        bool remove = false;
        // Life drops before the shedding test, but the minimum was taken before the drop, so a
        // group sheds everything within one frame of its shortest life. With lives 0.50, 0.52 and
        // 0.60 the minimum is 0.50; after the step they are about 0.467, 0.487 and 0.567, and the
        // first two go.
        p.life -= kFrame;
        if ((p.type == 1 && p.life < 0.0f) || (p.type == 2 && p.size < 0.0f))
        {
            remove = true;
        }
        else
        {
            // Speed is distance per call, not per second, so movement depends on how often this
            // runs.
            p.position.x += p.speed * p.direction.x;
            p.position.y += p.speed * p.direction.y;
            p.position.z += p.speed * p.direction.z;
            if ((p.type == 1 || p.type == 2 || p.type == 3) && shedOrdinary && p.life <= ordinaryMinLife)
                remove = true;
            if (p.type == 1)
            {
                p.size += p.growth_speed;
                // Alpha falls evenly from 1 to 0 over the starting life: with 2 seconds it loses
                // 1/60 a frame.
                p.alpha = std::max(p.alpha + -kFrame / p.life_length, 0.0f);
            }
            else if (p.type == 2)
            {
                // Grows in the first half of its life, then shrinks five times as fast; the frame
                // after the size turns negative removes it.
                if (p.life > 0.5f * p.life_length)
                    p.size += p.growth_speed;
                else
                    p.size -= 5.0f * p.growth_speed;
            }
            else if (p.type == 3)
            {
                // The clamp to exactly 0 is what makes the equality test below dependable.
                p.alpha = std::max(p.alpha + -kFrame / p.life_length, 0.0f);
                if (p.alpha == 0.0f)
                    remove = true;
            }
            else if (isDebris(p.type))
            {
                p.speed = std::max(p.speed * 0.95f, 0.0f);
                // The added amount grows with age, 0.1 a frame at 0.3 seconds, and y stops at 0.
                p.position.y = std::min(p.position.y + (p.life_length - p.life) / 3.0f, 0.0f);
                if (p.speed > 0.1f)
                    p.angle += 2.0f * p.speed;
                if (p.life < 0.0f || (shedDebris && p.life <= debrisMinLife))
                    remove = true;
            }
        }
        if (!remove)
        {
            // Skipped while nothing has been removed yet, since moving a particle onto itself
            // could lose its text.
            if (kept != i)
                particles[kept] = std::move(p);
            ++kept;
        }
    }
    particles.erase(particles.begin() + static_cast<std::ptrdiff_t>(kept), particles.end());
    particle_count = static_cast<int32_t>(particles.size());
}

void GameData::clearParticles()
{
    particles.clear();
    particle_count = 0;
    resetBubbles();
}

const Particle* ParticleTables::particleAt(int32_t index) const
{
    // The sign is tested before the cast, which would turn a negative index into a huge one. The
    // pointer is valid only until the vector changes.
    if (index < 0 || static_cast<size_t>(index) >= particles.size())
        return nullptr;
    return &particles[static_cast<size_t>(index)];
}

namespace
{

template <typename T> T fieldOr(const Particle* p, T Particle::*field, T fallback)
{
    return p ? p->*field : fallback;
}

} // namespace

Vec3f ParticleTables::getParticlePosition(int32_t index) const
{
    return fieldOr(particleAt(index), &Particle::position, Vec3f{0.0f, 0.0f, 10000.0f});
}

int32_t ParticleTables::getParticleTextureId(int32_t index) const
{
    return fieldOr(particleAt(index), &Particle::texture_id, 0);
}

int32_t ParticleTables::getParticleType(int32_t index) const
{
    return fieldOr(particleAt(index), &Particle::type, 0);
}

float ParticleTables::getParticleAlpha(int32_t index) const
{
    return fieldOr(particleAt(index), &Particle::alpha, 0.0f);
}

float ParticleTables::getParticleSize(int32_t index) const
{
    return fieldOr(particleAt(index), &Particle::size, 0.0f);
}

float ParticleTables::getParticleAngle(int32_t index) const
{
    return fieldOr(particleAt(index), &Particle::angle, 0.0f);
}

std::string ParticleTables::getParticleText(int32_t index) const
{
    return fieldOr(particleAt(index), &Particle::text, std::string());
}
