#pragma once
// Particles of a race: dust, smoke, sparks, debris and floating texts.
// Positions are metres in the particle frame (x = -physics y, y = -physics x).

#include "state/Elements.h"

#include <cstdint>
#include <string>
#include <vector>

struct Particle
{
    Vec3f position;
    Vec3f direction;   // applied times speed each frame
    float life = 0.0f; // seconds left
    float life_length = 0.0f;
    float speed = 0.0f;
    float growth_speed = 0.0f;
    int32_t texture_id = 0;
    float alpha = 0.0f;
    float size = 0.0f;
    float angle = 0.0f; // radians
    int32_t type = 0;
    std::string text; // kind 3 only

    Vec3f getPosition() const { return position; }
    void setPosition(Vec3f v) { position = v; }
    Vec3f getDirection() const { return direction; }
    void setDirection(Vec3f v) { direction = v; }
};

// GameData::clearParticles also takes the speech bubbles down.
struct ParticleTables
{
    // Ordinary and debris particles beyond these counts shed their oldest.
    static constexpr int32_t kOrdinaryShedCount = 121;
    static constexpr int32_t kDebrisShedCount = 41;

    std::vector<Particle> particles;
    int32_t particle_count = 0;

    void addParticle(Vec3f position, Vec3f direction, float life, float speed, float growth_speed, float size,
                     int32_t texture_id, int32_t type, const std::string& text);
    void addParticle(Vec3f position, Vec3f direction, float life, float speed, float growth_speed, float size,
                     int32_t texture_id, int32_t type);
    void updateParticles();

    // Out-of-range indices give (0, 0, 10000), 0 or the empty text.
    Vec3f getParticlePosition(int32_t index) const;
    int32_t getParticleTextureId(int32_t index) const;
    int32_t getParticleType(int32_t index) const;
    float getParticleAlpha(int32_t index) const;
    float getParticleSize(int32_t index) const;
    float getParticleAngle(int32_t index) const;
    std::string getParticleText(int32_t index) const;

  private:
    const Particle* particleAt(int32_t index) const;
};
