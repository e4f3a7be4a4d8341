/*
 * Forward-declares the particle classes and the textures they work with, and gives several of them
 * a shared_ptr alias, so that headers can name these pointers without including the definitions.
 * Code that creates or dereferences an object still needs its class's own header.
 */
#pragma once

#include <memory>
#include <vector>

class AnimatedTexture;
class AttractionAffector;
class GravityAffector;
class Particle;
class ParticleAffector;
class ParticleDrawTarget;
class ParticleEffect;
class ParticleEffectType;
class ParticleEmitter;
class ParticleManager;
class ParticleSystem;
class ParticleTextureSource;
class ParticleType;
class Texture;

using AnimatedTexturePtr = std::shared_ptr<AnimatedTexture>;
using ParticleAffectorPtr = std::shared_ptr<ParticleAffector>;
using ParticleEffectPtr = std::shared_ptr<ParticleEffect>;
using ParticleEffectTypePtr = std::shared_ptr<ParticleEffectType>;
using ParticleEmitterPtr = std::shared_ptr<ParticleEmitter>;
using ParticlePtr = std::shared_ptr<Particle>;
using ParticleSystemPtr = std::shared_ptr<ParticleSystem>;
using ParticleTypePtr = std::shared_ptr<ParticleType>;
using TexturePtr = std::shared_ptr<Texture>;
