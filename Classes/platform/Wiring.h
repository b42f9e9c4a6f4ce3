#pragma once
// Where the layers meet. Every seam of the game is one kind: a plain struct
// of services for one subject, declared by the layer that calls it, holding
// std::function slots that an upper layer fills; an empty slot does nothing
// (or the lower layer's own default runs). The platform sits above every
// other layer, so it fills them all, here and nowhere else (Wiring.cpp lists
// each one). Tests replace a service through the same struct.

#include <memory>

class FeaturedLevel;
class LevelSharing;
class LevelUploader;
class OnlineLevelService;
class OpenGLRenderer;

// The online services that serve the seams; any may be null (its slots stay
// as they are).
struct OnlineParts
{
    OnlineLevelService* levels = nullptr;
    LevelUploader* uploader = nullptr;
    LevelSharing* sharing = nullptr;
    FeaturedLevel* featured = nullptr; // with it, the more-games button asks for the featured level
    bool titleButtons = false;         // the title screen's leaderboard and more-games buttons
};

// Fills the seams served by the given parts while it lives, and empties
// exactly those at its end (before the parts go). Main thread only.
class ServiceWiring
{
  public:
    explicit ServiceWiring(const OnlineParts& parts);
    ~ServiceWiring();
    ServiceWiring(const ServiceWiring&) = delete;
    ServiceWiring& operator=(const ServiceWiring&) = delete;

  private:
    OnlineParts m_parts;
};

// The frame's screens: the overlay, its metrics and the three input handlers.
void wireScreens(OpenGLRenderer& renderer);
