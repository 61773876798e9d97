#pragma once
// The renderer of one scene (Scene::Service<RenderSystem>()): components register while they
// are enabled on an active object, and every frame (the Render phase, after the late
// updates) the system
//   1. advances particle systems and trails by the scaled frame time, seen or not (idle
//      particle systems are passed over);
//   2. per enabled camera in increasing Depth: culls mesh renderers, particles and trails
//      against the camera's frustum and culling mask (what passes is marked visible for
//      this frame; the mesh renderers of one scene root that holds several, such as a
//      vehicle and its parts, are first tested as a block, see CullGroup), picks the sun
//      and up to MaxLocalLights point and spot lights, marks on each item the lights whose
//      range reaches its bounds (so a surface pays only for the lamps near it), leaves out
//      what is too small on screen to show and picks each mesh's level of detail from its
//      size on screen (LevelOfDetail.h; the shadow map from its texel size), sorts opaque
//      items front to back and transparent ones back to front, and gathers the sun's shadow
//      casters;
//   3. packs the vertices of visible particles and trails once for all cameras;
//   4. hands everything to the back end, then raises OnOverlay with a cleared OverlayBatch
//      and draws that batch over the image.
// The current quality level (QualitySettings.h) sets the sun's shadow (map resolution, 0 for
// none, and the distance it covers; the shadow box snaps to whole texels of the map) and the
// scale the back end draws the 3D views at (the overlay is always drawn at full size).
// A scene's system draws through RenderSystem::DefaultBackEnd() (the window's OpenGL device
// when the executable opened one), else through its own null back end. Per-frame work
// reuses the system's buffers: once they have grown, a frame allocates nothing.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/SceneService.h"
#include "engine/render/Frustum.h"
#include "engine/render/Material.h"
#include "engine/render/NullRenderBackEnd.h"
#include "engine/render/OverlayBatch.h"
#include "engine/render/RenderBackEnd.h"
#include "engine/render/RenderView.h"
#include "engine/render/SkyConfig.h"

namespace engine {

class Camera;
class Light;
struct LightPieces;
class MeshRenderer;
class ParticleSystem;
class Scene;
class TrailRenderer;
class Transform;

struct RenderStats {
    int Cameras = 0;          // cameras drawn
    int Renderers = 0;        // registered mesh renderers
    int VisibleRenderers = 0; // mesh renderers seen by at least one camera
    int DrawItems = 0;        // opaque and transparent items, summed over cameras
    int ShadowCasters = 0;    // summed over cameras
    int Triangles = 0;        // in the opaque and transparent items, summed over cameras
    int ShadowTriangles = 0;  // in the shadow casters, summed over cameras
    int CoarseRenderers = 0;  // drawn at a coarser level than their full mesh, summed over cameras
    int SmallCulled = 0;      // in a view but too small on screen to be drawn, summed over cameras
    int Lights = 0;           // point and spot lights used, summed over cameras
    int Particles = 0;        // live particles
    int ParticlesDrawn = 0;   // packed for drawing
    int TrailVertices = 0;    // packed for drawing
    int OverlayCommands = 0;
};

class RenderSystem : public SceneService {
public:
    // Point and spot lights a view draws at the most (nearest first): a DrawItem's LightMask
    // has one bit for each.
    static constexpr int MaxLocalLights = 32;
    static constexpr int DefaultScreenWidth = 1280;
    static constexpr int DefaultScreenHeight = 720;

    explicit RenderSystem(Scene& scene);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The back end scene systems draw with from their next frame on; null: the null back end.
    // It must outlive its use; Window::Close() resets it when it was that window's.
    static void SetDefaultBackEnd(RenderBackEnd* backEnd);
    static RenderBackEnd* DefaultBackEnd();
    // Draws with `backEnd` instead of the default; null returns to the default.
    void SetBackEnd(RenderBackEnd* backEnd) { _BackEnd = backEnd; }
    RenderBackEnd& BackEnd() const;
    // The screen cameras draw into, in pixels.
    int ScreenWidth() const;
    int ScreenHeight() const;

    SkyConfig Sky;
    bool ShadowsEnabled = true; // false drops the sun shadow whatever the lights and quality say
    Material DefaultMaterial;   // drawn for mesh renderers without any material
    // A mesh renderer whose bounds cover fewer pixels than SmallObjectPixels across in a view
    // is not drawn there (nor counted as visible); one under SmallCasterPixels in the view casts
    // no shadow. 0 draws everything.
    float SmallObjectPixels = 3;
    float SmallCasterPixels = 10;
    // False: every mesh is drawn whole, whatever its levels and the quality level say.
    bool LevelsOfDetail = true;

    // Raised once per frame after the 3D views; fill the batch to draw over them.
    Event<OverlayBatch&> OnOverlay;

    void Render(Scene& scene) override;
    // One frame as described above, the effects advanced by `deltaSeconds`.
    void RenderFrame(float deltaSeconds);

    // Frames rendered so far; visibility answers refer to the latest.
    std::uint64_t FrameNumber() const { return _Frame; }
    // Sum of the frame times rendered (s): the trails' clock.
    double Clock() const { return _Clock; }
    const RenderStats& Stats() const { return _Stats; }

    // Enabled cameras on active objects, in the order they were enabled.
    const std::vector<Camera*>& Cameras() const { return _Cameras; }
    const std::vector<MeshRenderer*>& MeshRenderers() const { return _MeshRenderers; }
    const std::vector<Light*>& Lights() const { return _Lights; }
    const std::vector<ParticleSystem*>& ParticleSystems() const { return _ParticleSystems; }
    const std::vector<TrailRenderer*>& Trails() const { return _Trails; }

private:
    friend class Camera;
    friend class Light;
    friend class MeshRenderer;
    friend class ParticleSystem;
    friend class TrailRenderer;

    void Add(Camera& camera);
    void Remove(Camera& camera);
    void Add(Light& light);
    void Remove(Light& light);
    void Add(MeshRenderer& renderer);
    void Remove(MeshRenderer& renderer);
    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
    void Add(TrailRenderer& trail);
    void Remove(TrailRenderer& trail);

    template <class T>
    void AddTo(std::vector<T*>& list, T& item);
    template <class T>
    void SwapRemove(std::vector<T*>& list, T& item);
    template <class T>
    void OrderedRemove(std::vector<T*>& list, T& item);

    // Indices into the frame's buffers for one camera; spans are made once all are filled.
    struct ViewRecord {
        RenderView View;
        std::uint32_t OpaqueBegin, OpaqueEnd, TransparentBegin, TransparentEnd;
        std::uint32_t LightsBegin, LightsEnd, CastersBegin, CastersEnd;
        std::uint32_t ParticlesBegin, ParticlesEnd, TrailsBegin, TrailsEnd;
        int Sun; // index into _LightData, or -1
        const Light* SunLight;
        bool HasShadow;
        ShadowView Shadow;
    };
    // The mesh renderers below one scene root that holds more than one of them. A view or the
    // shadow volume that misses the group's box skips all its renderers without looking at
    // them, so a car out of sight costs one box test. The box lives in the root's space (the
    // root's own motion is exact every frame); the parts' motion relative to the root (wheels,
    // loose panels, dents) is covered by a margin, the members' boxes whenever the group is
    // seen, and otherwise a refresh every GroupRefreshFrames.
    struct CullGroup {
        const Transform* Root = nullptr;
        bool Open = false;       // the root's pose cannot be inverted: members tested one by one
        std::uint32_t First = 0; // into _GroupMembers
        std::uint32_t Count = 0;
        Bounds Local; // around the members in the root's space, with the margin
        Bounds World; // this frame's
        Bounds Seen;  // this frame: the world boxes of the members looked at
        std::uint64_t SeenFrame = 0; // the last frame a view met the box
    };
    static constexpr std::uint64_t GroupRefreshFrames = 4;
    // Regroups after a change of the renderer list or when a renderer left its group's root,
    // then moves each group's box into the world (refreshing its share of the groups' local
    // boxes first).
    void UpdateGroups();
    void RebuildGroups();
    bool StillUnderRoot(const CullGroup& group) const;
    void RefreshGroupBounds(CullGroup& group) const;
    // A seen group's members were all looked at: their boxes become the group's.
    void KeepSeenGroupBounds();
    static void SetGroupBounds(CullGroup& group, const Bounds& local);
    static bool Invertible(const glm::mat4& matrix);
    // -1, or the group of the renderer at that index of _MeshRenderers.
    int GroupOf(std::size_t rendererIndex) const {
        return rendererIndex < _RendererGroup.size() ? _RendererGroup[rendererIndex] : -1;
    }
    // Marks in _GroupSeen which groups' boxes meet `frustum` (open groups always do); a view
    // (not the shadow volume) gathers the boxes of the members of the groups it meets first.
    void SeeGroups(const Frustum& frustum, bool view);

    void BuildView(Camera& camera, int width, int height);
    void PickLights(ViewRecord& record, const Frustum& frustum);
    // Bit i set for each of the view's local lights whose reach (its range sphere; for a spot,
    // the cone out to its range) meets `bounds`.
    std::uint32_t LightMaskOf(const ViewRecord& record, const Bounds& bounds) const;
    void GatherShadowCasters(ViewRecord& record, const Camera& camera, const LightData& sun);

    RenderBackEnd* _BackEnd = nullptr;
    mutable NullRenderBackEnd _Null;
    std::uint64_t _Frame = 0;
    double _Clock = 0;
    RenderStats _Stats;

    std::vector<Camera*> _Cameras;
    std::vector<Light*> _Lights;
    std::vector<MeshRenderer*> _MeshRenderers;
    std::vector<ParticleSystem*> _ParticleSystems;
    std::vector<TrailRenderer*> _Trails;

    std::vector<CullGroup> _Groups;
    std::vector<MeshRenderer*> _GroupMembers;
    std::vector<int> _RendererGroup; // parallel to _MeshRenderers
    // Per group, for the current view or shadow volume: missed, or met (its members' boxes
    // already gathered this frame, or to be gathered now).
    enum : std::uint8_t { GroupMissed, GroupSeen, GroupCollect };
    std::vector<std::uint8_t> _GroupSeen;
    std::vector<std::pair<const Transform*, std::uint32_t>> _GroupScratch; // root, renderer index
    struct GroupRun {
        std::uint32_t FirstRenderer; // the lowest renderer index of the root: keeps the order stable
        std::uint32_t Begin, End;    // into _GroupScratch
    };
    std::vector<GroupRun> _GroupRuns;
    std::uint64_t _GroupsHierarchy = 0;
    bool _GroupsDirty = true;

    // Frame buffers, cleared (not freed) every frame.
    std::vector<Camera*> _CameraOrder;
    std::vector<ViewRecord> _Views;
    std::vector<DrawItem> _Opaque;
    std::vector<DrawItem> _Transparent;
    std::vector<DrawItem> _Casters;
    std::vector<LightData> _LightData;
    struct LightCandidate {
        float Distance;
        LightData Data;
    };
    std::vector<LightCandidate> _LightCandidates;
    std::vector<LightPieces> _LightPieces; // of the light at the same index of _LightData
    std::vector<ParticleSystem*> _VisibleParticles;
    std::vector<TrailRenderer*> _VisibleTrails;
    std::vector<ParticleVertex> _ParticleVertices;
    std::size_t _ParticleAllowance = 0; // MaxParticles summed over the systems added
    std::vector<TrailVertex> _TrailVertices;
    std::vector<EffectBatch> _ParticleBatches;
    std::vector<EffectBatch> _TrailBatches;
    OverlayBatch _Overlay;
};

} // namespace engine
