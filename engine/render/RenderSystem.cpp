/*
 * Turns the registered cameras, lights, meshes, particle systems and trails into one frame for a
 * back end. RenderFrame moves the effects, then calls BuildView per active camera in depth order;
 * the views append to shared lists and note their index ranges in a ViewRecord. Within a view
 * PickLights comes first, since draw items carry masks over its lights, and GatherShadowCasters
 * follows the mesh loop, since it overwrites the group flags. Renderers under one root share a
 * culling box, refreshed by UpdateGroups and tested by SeeGroups. Stamps compared with _Frame tell
 * what was seen this frame.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/LevelOfDetail.h"
#include "engine/render/Light.h"
#include "engine/render/LightReachInternal.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {

// Shared by every render system that has no back end of its own; not owned here.
RenderBackEnd* gDefaultBackEnd = nullptr;

constexpr float ShadowCasterReach = 200.f; // m towards the sun beyond the view, for tall casters
// Room a group's box leaves for its parts to move relative to its root between refreshes:
// this much, plus GroupMarginShare of the box's largest side (a wheel's travel, a door that
// swings open).
constexpr float GroupMargin = 0.5f; // m
constexpr float GroupMarginShare = 0.1f;

// The distance from the eye to the nearest point of the box (0 inside it): a large mesh's
// nearest part is what shows its level's error most.
float NearestDistance(const Vector3& eye, const Bounds& bounds) {
    return glm::distance(eye, glm::clamp(eye, bounds.Min, bounds.Max));
}

Vector3 RgbTimes(const Color& color, float scale) { return Vector3(color.r, color.g, color.b) * scale; }

} // namespace

template <class T>
void RenderSystem::AddTo(std::vector<T*>& list, T& item) {
    // An item that already belongs to a system is left alone, so adding it twice cannot list it
    // twice.
    if (item._System != nullptr) return;
    item._System = this;
    item._SystemSlot = static_cast<int>(list.size());
    list.push_back(&item);
}

// Swap-remove for lists whose order does not matter.
template <class T>
void RenderSystem::SwapRemove(std::vector<T*>& list, T& item) {
    // The slot is checked for range and for holding this very item, so an item that is not listed
    // (slot -1) leaves the list untouched.
    const int slot = item._SystemSlot;
    if (slot >= 0 && static_cast<std::size_t>(slot) < list.size() && list[static_cast<std::size_t>(slot)] == &item) {
        // The last item fills the gap: removing A from [A, B, C] gives [C, B], with C now at slot
        // 0. When the item is itself the last, it is assigned to its own place and popped, and the
        // reset below then overwrites the slot just written.
        T* last = list.back();
        list[static_cast<std::size_t>(slot)] = last;
        last->_SystemSlot = slot;
        list.pop_back();
    }
    item._System = nullptr;
    item._SystemSlot = -1;
}

// Order-keeping removal for the short lists whose order is observable (cameras, lights).
template <class T>
void RenderSystem::OrderedRemove(std::vector<T*>& list, T& item) {
    std::erase(list, &item);
    // Items behind the gap moved down by one, so the slots are renumbered; the camera sort uses
    // them to break ties of depth.
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->_SystemSlot = static_cast<int>(i);
    item._System = nullptr;
    item._SystemSlot = -1;
}

RenderSystem::RenderSystem(Scene&) {
    DefaultMaterial.Name = "Default";
    DefaultMaterial.Color = Color{0.75f, 0.75f, 0.75f, 1};
}

RenderSystem::~RenderSystem() {
    // Components are torn down before their scene's services; any still listed must not
    // point back at a dead system.
    for (Camera* camera : _Cameras) camera->_System = nullptr, camera->_SystemSlot = -1;
    for (Light* light : _Lights) light->_System = nullptr, light->_SystemSlot = -1;
    for (MeshRenderer* renderer : _MeshRenderers) renderer->_System = nullptr, renderer->_SystemSlot = -1;
    for (ParticleSystem* system : _ParticleSystems) system->_System = nullptr, system->_SystemSlot = -1;
    for (TrailRenderer* trail : _Trails) trail->_System = nullptr, trail->_SystemSlot = -1;
}

void RenderSystem::SetDefaultBackEnd(RenderBackEnd* backEnd) { gDefaultBackEnd = backEnd; }
RenderBackEnd* RenderSystem::DefaultBackEnd() { return gDefaultBackEnd; }

// Callers need no null test: the system's own back end comes first, then the process-wide default,
// then the null one. The choice is made at each call, so a changed default takes effect without
// registering anything again.
RenderBackEnd& RenderSystem::BackEnd() const {
    if (_BackEnd != nullptr) return *_BackEnd;
    if (gDefaultBackEnd != nullptr) return *gDefaultBackEnd;
    return _Null;
}

// At least 1, so that callers can divide by the size even when the back end reports 0.
int RenderSystem::ScreenWidth() const { return std::max(BackEnd().Width(), 1); }
int RenderSystem::ScreenHeight() const { return std::max(BackEnd().Height(), 1); }

void RenderSystem::Add(Camera& camera) { AddTo(_Cameras, camera); }
void RenderSystem::Remove(Camera& camera) { OrderedRemove(_Cameras, camera); }
void RenderSystem::Add(Light& light) { AddTo(_Lights, light); }
void RenderSystem::Remove(Light& light) { OrderedRemove(_Lights, light); }
void RenderSystem::Add(MeshRenderer& renderer) {
    AddTo(_MeshRenderers, renderer);
    // _RendererGroup is indexed by position in _MeshRenderers, so a new entry makes it too short
    // until the groups are rebuilt.
    _GroupsDirty = true;
}
void RenderSystem::Remove(MeshRenderer& renderer) {
    SwapRemove(_MeshRenderers, renderer);
    // The swap put another renderer into this position and _GroupMembers still points at the
    // removed one; the flag makes UpdateGroups rebuild both before they are read again.
    _GroupsDirty = true;
}
void RenderSystem::Add(ParticleSystem& system) {
    // AddTo would refuse a second registration by itself, but MaxParticles would still be added to
    // the allowance twice.
    if (system._System != nullptr) return;
    AddTo(_ParticleSystems, system);
    // Room in the frame's lists for every system at full allowance, so a system coming into
    // view or filling up allocates nothing.
    _ParticleAllowance += static_cast<std::size_t>(std::max(system.MaxParticles, 0));
    _VisibleParticles.reserve(_ParticleSystems.size());
    _ParticleBatches.reserve(_ParticleSystems.size());
    _ParticleVertices.reserve(_ParticleAllowance);
}
void RenderSystem::Remove(ParticleSystem& system) {
    // Leaves the allowance alone for a system that is not registered here.
    if (system._System != this) return;
    SwapRemove(_ParticleSystems, system);
    // MaxParticles may have changed since Add, so no more than the current total is taken off: the
    // sum is unsigned and would wrap to a huge reservation below 0.
    _ParticleAllowance -= std::min(_ParticleAllowance, static_cast<std::size_t>(std::max(system.MaxParticles, 0)));
}
void RenderSystem::Add(TrailRenderer& trail) { AddTo(_Trails, trail); }
void RenderSystem::Remove(TrailRenderer& trail) { SwapRemove(_Trails, trail); }

void RenderSystem::Render(Scene&) { RenderFrame(Time::DeltaTime()); }

void RenderSystem::RenderFrame(float deltaSeconds) {
    // A negative step counts as 0, so neither the clock nor the effects run backwards.
    const float dt = std::max(deltaSeconds, 0.f);
    // Raised before anything is stamped: a _VisibleFrame or SeenFrame from the last frame stops
    // matching, which spares a pass to clear the marks.
    ++_Frame;
    _Clock += dt;
    _Stats = RenderStats{};
    RenderBackEnd& backEnd = BackEnd();
    const int width = std::max(backEnd.Width(), 1);
    const int height = std::max(backEnd.Height(), 1);

    // 1. Effects move whether anybody looks or not; idle ones (most of a car's, most of the
    //    time) are passed over on their own state alone.
    for (ParticleSystem* system : _ParticleSystems) {
        if (system->IsIdle()) continue;
        // Destroyed this frame: still listed until the end-of-frame teardown, never drawn.
        if (!system->IsActiveAndEnabled()) continue;
        system->Simulate(dt);
        _Stats.Particles += system->ParticleCount();
    }
    for (TrailRenderer* trail : _Trails) {
        if (trail->IsActiveAndEnabled()) trail->UpdatePoints(_Clock);
    }

    // 2. Cull and sort per camera.
    _Views.clear();
    // The cameras append to these lists one after another, so they are emptied once per frame here
    // and not in BuildView.
    _Opaque.clear();
    _Transparent.clear();
    _Casters.clear();
    _LightData.clear();
    _VisibleParticles.clear();
    _VisibleTrails.clear();
    // A copy is sorted, because _Cameras itself has to stay in the order that _SystemSlot
    // describes.
    _CameraOrder.assign(_Cameras.begin(), _Cameras.end());
    // Registration order breaks ties, so equal depths draw in enabling order.
    std::sort(_CameraOrder.begin(), _CameraOrder.end(), [](const Camera* a, const Camera* b) {
        return a->Depth != b->Depth ? a->Depth < b->Depth : a->_SystemSlot < b->_SystemSlot;
    });
    bool groupsReady = false;
    for (Camera* camera : _CameraOrder) {
        if (!camera->IsActiveAndEnabled()) continue;
        // Done once, before the first active camera, and shared by the later ones; a frame without
        // an active camera spends nothing on groups.
        if (!groupsReady) UpdateGroups();
        groupsReady = true;
        BuildView(*camera, width, height);
    }
    // Waits until the views have gathered their groups' boxes; the results serve the next frame,
    // as this one's tests are over.
    if (groupsReady) KeepSeenGroupBounds();

    // 3. Pack what some camera sees, once.
    _ParticleVertices.clear();
    _TrailVertices.clear();
    for (ParticleSystem* system : _ParticleSystems) {
        if (system->_VisibleFrame != _Frame) continue;
        // The start is noted before Pack appends, so a system seen by several cameras is packed
        // once and each of its batches refers to the same vertices.
        system->_PackedFirst = static_cast<std::uint32_t>(_ParticleVertices.size());
        system->Pack(_ParticleVertices);
    }
    for (TrailRenderer* trail : _Trails) {
        if (trail->_VisibleFrame != _Frame) continue;
        trail->_PackedFirst = static_cast<std::uint32_t>(_TrailVertices.size());
        trail->Pack(_TrailVertices);
        // Measured from what Pack appended, so it need not match the trail's PositionCount.
        trail->_PackedCount = static_cast<std::uint32_t>(_TrailVertices.size()) - trail->_PackedFirst;
    }
    _ParticleBatches.clear();
    // One batch per entry of _VisibleParticles, in the same order, because the views'
    // ParticlesBegin and ParticlesEnd were counted in that list and are used on the batches. If
    // camera 1 sees P and camera 2 sees P and Q, the list is [P, P, Q] with ranges 0..1 and 1..3.
    // With 100 particles in P and 50 in Q, 150 vertices are packed, not 250. Skipping an entry
    // here would shift the ranges of later views.
    for (ParticleSystem* system : _VisibleParticles) {
        // The count is the number of live particles, so Pack has to append exactly one vertex for
        // each of them.
        _ParticleBatches.push_back({system->_PackedFirst, static_cast<std::uint32_t>(system->ParticleCount()),
                                    system->Material.Get(), system->Blend});
    }
    _TrailBatches.clear();
    for (TrailRenderer* trail : _VisibleTrails) {
        _TrailBatches.push_back({trail->_PackedFirst, trail->_PackedCount, trail->SharedMaterial(), trail->Blend});
    }
    _Stats.ParticlesDrawn = static_cast<int>(_ParticleVertices.size());
    _Stats.TrailVertices = static_cast<int>(_TrailVertices.size());

    // 4. Draw.
    engine::RenderFrame frame;
    frame.Width = width;
    frame.Height = height;
    frame.RenderScale = QualitySettings::Current().RenderScale;
    frame.MsaaSamples = QualitySettings::Current().MsaaSamples;
    frame.ReflectionSize = QualitySettings::Current().ReflectionSize;
    frame.ParticleVertices = _ParticleVertices;
    frame.TrailVertices = _TrailVertices;
    backEnd.BeginFrame(frame);
    // Spans and pointers are made only now that the views are built: the lists, and _Views itself,
    // may move their elements while they grow, which is why the records hold indices until here.
    for (ViewRecord& record : _Views) {
        RenderView& view = record.View;
        view.Opaque =
            std::span<const DrawItem>(_Opaque.data() + record.OpaqueBegin, record.OpaqueEnd - record.OpaqueBegin);
        view.Transparent = std::span<const DrawItem>(_Transparent.data() + record.TransparentBegin,
                                                     record.TransparentEnd - record.TransparentBegin);
        view.Lights =
            std::span<const LightData>(_LightData.data() + record.LightsBegin, record.LightsEnd - record.LightsBegin);
        view.Sun = record.Sun >= 0 ? &_LightData[static_cast<std::size_t>(record.Sun)] : nullptr;
        view.Particles = std::span<const EffectBatch>(_ParticleBatches.data() + record.ParticlesBegin,
                                                      record.ParticlesEnd - record.ParticlesBegin);
        view.Trails = std::span<const EffectBatch>(_TrailBatches.data() + record.TrailsBegin,
                                                   record.TrailsEnd - record.TrailsBegin);
        if (record.HasShadow) {
            record.Shadow.Casters = std::span<const DrawItem>(_Casters.data() + record.CastersBegin,
                                                              record.CastersEnd - record.CastersBegin);
            // Points into the record itself, so _Views must not change before DrawView returns.
            view.Shadow = &record.Shadow;
        }
        backEnd.DrawView(view);
    }
    // Filled after the views are drawn and even when there was no active camera, so an overlay can
    // appear without one.
    _Overlay.Clear();
    SafeInvoke(OnOverlay, _Overlay);
    backEnd.DrawOverlay(_Overlay);
    backEnd.EndFrame();

    _Stats.Cameras = static_cast<int>(_Views.size());
    _Stats.Renderers = static_cast<int>(_MeshRenderers.size());
    _Stats.DrawItems = static_cast<int>(_Opaque.size() + _Transparent.size());
    _Stats.ShadowCasters = static_cast<int>(_Casters.size());
    _Stats.OverlayCommands = static_cast<int>(_Overlay.Commands().size());
}

void RenderSystem::BuildView(Camera& camera, int width, int height) {
    // The reference holds until the next emplace_back on _Views, so nothing called from here may
    // add a view.
    ViewRecord& record = _Views.emplace_back();
    RenderView& view = record.View;
    const glm::ivec4 rect = camera.PixelRect(width, height);
    view.Viewport = rect;
    view.View = camera.WorldToCameraMatrix();
    // The aspect comes from the camera's own rectangle, not from the whole image: the left half of
    // 1280 x 720 gives 640 / 720, about 0.89.
    view.Projection = camera.ProjectionFor(static_cast<float>(rect.z) / static_cast<float>(rect.w));
    view.ViewProjection = view.Projection * view.View;
    view.CameraPosition = camera.GetTransform().Position();
    view.Clear = camera.Clear;
    view.ClearColor = camera.ClearColor;
    view.Exposure = camera.Exposure;
    view.Sky = Sky;
    // Wrapped every hour before narrowing to float: just below 3600 a float still resolves about
    // 0.00024 s, while unwrapped time would grow coarser the longer the game runs. Animation
    // driven by it jumps at the wrap unless its period divides 3600 s.
    view.Time = static_cast<float>(std::fmod(Time::GameTime(), 3600.0));
    // Built from projection times view, so its planes are in world space and world boxes can be
    // tested as they are.
    const Frustum frustum(view.ViewProjection);
    const Vector3 eye = view.CameraPosition;
    const LayerMask mask = camera.CullingMask;

    // Has to precede the mesh loop: LightMaskOf numbers its bits from the LightsBegin set here.
    PickLights(record, frustum);
    const bool anyLights = record.LightsEnd > record.LightsBegin;

    record.OpaqueBegin = static_cast<std::uint32_t>(_Opaque.size());
    record.TransparentBegin = static_cast<std::uint32_t>(_Transparent.size());
    // Writes this view's answer for each group into _GroupSeen. The shadow pass below reuses the
    // same array, so the mesh loop must be finished before it starts.
    SeeGroups(frustum, true);
    for (std::size_t index = 0; index < _MeshRenderers.size(); ++index) {
        // A group out of the view: its renderers are not even looked at.
        const int group = GroupOf(index);
        // A renderer without a group counts as seen and is judged by its own box alone.
        const std::uint8_t seen = group >= 0 ? _GroupSeen[static_cast<std::size_t>(group)] : std::uint8_t{GroupSeen};
        if (seen == GroupMissed) continue;
        // A group whose box is being made anew counts its masked members too: other views and
        // the shadow may draw them.
        const bool collect = group >= 0 && seen == GroupCollect;
        MeshRenderer* renderer = _MeshRenderers[index];
        if (!renderer->IsActiveAndEnabled() || (!collect && !mask.Contains(renderer->GetObject().Layer()))) continue;
        const Mesh* mesh = renderer->CurrentMesh();
        if (mesh == nullptr || mesh->Triangles.empty()) continue;
        const Bounds bounds = renderer->Bounds();
        // Taken before the frustum test: the group's box must also hold members outside this view,
        // or another camera would miss them next frame.
        if (collect) _Groups[static_cast<std::size_t>(group)].Seen.Encapsulate(bounds);
        if ((collect && !mask.Contains(renderer->GetObject().Layer())) || !frustum.Intersects(bounds)) continue;
        // Measured to the centre, for sorting and for the size test; the level of detail below
        // uses the nearest point instead.
        const float distance = glm::distance(eye, bounds.Center());
        // A few pixels across (a lamp, a nut, a mirror far off) do not show: not drawn, not seen.
        if (LevelOfDetail::TooSmall(glm::length(bounds.Extents()),
                                    LevelOfDetail::PixelsPerMetre(view.Projection, rect.w, distance),
                                    SmallObjectPixels)) {
            ++_Stats.SmallCulled;
            continue;
        }
        // The stamp is compared before it is set, so a renderer seen by two cameras counts once.
        if (renderer->_VisibleFrame != _Frame) ++_Stats.VisibleRenderers;
        renderer->_VisibleFrame = _Frame;
        // The draw items keep this address, not a copy, so the matrix has to stay in place and
        // unchanged until the back end has drawn the views.
        const glm::mat4* world = &renderer->GetTransform().LocalToWorldMatrix();
        // Pixels per metre times the largest scale gives pixels per mesh unit: at 50 pixels per
        // metre and a scale of 2 that is 100, so an error of 0.01 unit covers one pixel. Without
        // the scale, an enlarged mesh would switch to coarse levels too early.
        const int level = !mesh->LevelsApply() || !LevelsOfDetail
                              ? 0
                              : LevelOfDetail::Pick(*mesh,
                                                    LevelOfDetail::PixelsPerMetre(view.Projection, rect.w,
                                                                                  NearestDistance(eye, bounds)) *
                                                        LevelOfDetail::MaxScale(*world),
                                                    QualitySettings::Current().LodPixelError);
        if (level > 0) ++_Stats.CoarseRenderers;
        const MaterialPropertyBlock* block = renderer->PropertyBlock();
        const std::uint32_t lights = anyLights ? LightMaskOf(record, bounds) : 0u;
        const std::size_t slots = renderer->SharedMaterials.size();
        // Without a material list, submesh 0 is drawn with DefaultMaterial. An empty slot within a
        // list is different: the loop below passes over it and its submesh is not drawn.
        if (slots == 0) {
            _Opaque.push_back(
                {mesh, mesh->GetSubMesh(0, level), &DefaultMaterial, block, world, distance, renderer->ReceiveShadows, lights,
                 bounds});
            continue;
        }
        // Slot n colours submesh n, and each filled slot becomes a draw item of its own, so one
        // mesh can be in both the opaque and the transparent list.
        for (std::size_t slot = 0; slot < slots; ++slot) {
            const Material* material = renderer->SharedMaterials[slot].Get();
            if (material == nullptr) continue;
            const SubMesh range = mesh->GetSubMesh(static_cast<int>(slot), level);
            if (range.Count == 0) continue;
            _Stats.Triangles += static_cast<int>(range.Count / 3);
            const DrawItem item{mesh,     range, material, block, world, distance, renderer->ReceiveShadows, lights,
                                bounds};
            (material->Transparent ? _Transparent : _Opaque).push_back(item);
        }
    }
    record.OpaqueEnd = static_cast<std::uint32_t>(_Opaque.size());
    record.TransparentEnd = static_cast<std::uint32_t>(_Transparent.size());
    // Sorts from this view's beginning only, as the ranges of earlier cameras lie before it. Near
    // items come first, so the depth test can reject what they hide.
    std::sort(_Opaque.begin() + record.OpaqueBegin, _Opaque.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.Distance < b.Distance; });
    // Far items first, as blending needs what lies behind to be in the image already.
    std::sort(_Transparent.begin() + record.TransparentBegin, _Transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.Distance > b.Distance; });

    record.HasShadow = false;
    record.CastersBegin = record.CastersEnd = static_cast<std::uint32_t>(_Casters.size());
    // PickLights sets SunLight and Sun together, so a sun that is not null also means a valid
    // index.
    if (ShadowsEnabled && QualitySettings::Current().ShadowResolution > 0 && record.SunLight != nullptr &&
        record.SunLight->Shadows && BackEnd().SupportsShadows()) {
        // The sun is passed as a reference into _LightData, so nothing may be added to that list
        // during the call.
        GatherShadowCasters(record, camera, _LightData[static_cast<std::size_t>(record.Sun)]);
    }

    // The particle and trail boxes are those left by the first step of this frame, which therefore
    // has to run before any view is built.
    record.ParticlesBegin = static_cast<std::uint32_t>(_VisibleParticles.size());
    for (ParticleSystem* system : _ParticleSystems) {
        if (system->ParticleCount() == 0 || !system->IsActiveAndEnabled() ||
            !mask.Contains(system->GetObject().Layer())) {
            continue;
        }
        if (!frustum.Intersects(system->Bounds())) continue;
        // This stamp makes RenderFrame pack the system; without it the batch would refer to
        // vertices that were not written for this frame.
        system->_VisibleFrame = _Frame;
        _VisibleParticles.push_back(system);
    }
    record.ParticlesEnd = static_cast<std::uint32_t>(_VisibleParticles.size());
    record.TrailsBegin = static_cast<std::uint32_t>(_VisibleTrails.size());
    for (TrailRenderer* trail : _Trails) {
        if (trail->PositionCount() == 0 || !trail->IsActiveAndEnabled() || !mask.Contains(trail->GetObject().Layer())) {
            continue;
        }
        if (!frustum.Intersects(trail->Bounds())) continue;
        trail->_VisibleFrame = _Frame;
        _VisibleTrails.push_back(trail);
    }
    record.TrailsEnd = static_cast<std::uint32_t>(_VisibleTrails.size());
}

void RenderSystem::UpdateGroups() {
    // Any re-parenting anywhere (a skid mark handed to the world, say) bumps the hierarchy's
    // generation; only a renderer that left its group's root matters, which a walk up from each
    // member finds more cheaply than regrouping.
    if (!_GroupsDirty && _GroupsHierarchy != Transform::HierarchyGeneration()) {
        // Looks only for members that left. A renderer without a group that moved under a group's
        // root sets nothing off: it goes on being tested by its own box, which is still correct.
        _GroupsDirty = !std::all_of(_Groups.begin(), _Groups.end(),
                                    [this](const CullGroup& group) { return StillUnderRoot(group); });
        // Remembered even when no member had left, so the walk is made once per change of the
        // hierarchy and not every frame.
        _GroupsHierarchy = Transform::HierarchyGeneration();
    }
    if (_GroupsDirty) RebuildGroups();
    for (std::size_t g = 0; g < _Groups.size(); ++g) {
        // Adding g staggers the turns: group 0 is due when _Frame is a multiple of
        // GroupRefreshFrames, group 1 one frame earlier. Open groups take their turn even when
        // seen, since KeepSeenGroupBounds passes over them and they could not close again
        // otherwise.
        CullGroup& group = _Groups[g];
        // A group seen last frame has its box from then; the others are refreshed in turn, so
        // that each frame refreshes about the same share of them.
        if ((group.Open || group.SeenFrame + 1 != _Frame) && (_Frame + g) % GroupRefreshFrames == 0) {
            RefreshGroupBounds(group);
        }
        // The kept box is in the root's space, so a moving object carries it along without a look
        // at its members. Members that move relative to the root are covered by the margin until
        // the next refresh.
        group.World = group.Local.Transformed(group.Root->LocalToWorldMatrix());
        group.Seen = engine::Bounds{};
    }
}

bool RenderSystem::StillUnderRoot(const CullGroup& group) const {
    // Called only while _GroupsDirty is false. Removing a renderer sets that flag, so the pointers
    // read here belong to registered renderers.
    for (std::uint32_t k = group.First; k < group.First + group.Count; ++k) {
        const Transform* t = &_GroupMembers[k]->GetTransform();
        while (t->Parent() != nullptr) t = t->Parent();
        if (t != group.Root) return false;
    }
    return true;
}

void RenderSystem::RebuildGroups() {
    _GroupsDirty = false;
    _GroupsHierarchy = Transform::HierarchyGeneration();
    _Groups.clear();
    _GroupMembers.clear();
    // -1 means no group.
    _RendererGroup.assign(_MeshRenderers.size(), -1);
    _GroupScratch.clear();
    for (std::size_t i = 0; i < _MeshRenderers.size(); ++i) {
        _GroupScratch.emplace_back(&_MeshRenderers[i]->GetTransform().Root(), static_cast<std::uint32_t>(i));
    }
    // Runs of one root, each in registration order; the runs themselves in the order of their
    // first renderer, so that the groups do not depend on where objects sit in memory.
    std::sort(_GroupScratch.begin(), _GroupScratch.end());
    _GroupRuns.clear();
    for (std::size_t begin = 0; begin < _GroupScratch.size();) {
        std::size_t end = begin + 1;
        while (end < _GroupScratch.size() && _GroupScratch[end].first == _GroupScratch[begin].first) ++end;
        // A lone renderer gets no group: the group's box would cost as much to test as its own.
        if (end - begin >= 2) {
            _GroupRuns.push_back(
                {_GroupScratch[begin].second, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
        }
        begin = end;
    }
    // Suppose renderers 0 to 3 have the roots A, B, A, B, and B lies lower in memory. The first
    // sort gives B:1, B:3, A:0, A:2; this one puts the run of A first, because its first renderer
    // is 0.
    std::sort(_GroupRuns.begin(), _GroupRuns.end(),
              [](const GroupRun& a, const GroupRun& b) { return a.FirstRenderer < b.FirstRenderer; });
    for (const GroupRun& run : _GroupRuns) {
        CullGroup& group = _Groups.emplace_back();
        group.Root = _GroupScratch[run.Begin].first;
        // A group's members lie side by side in _GroupMembers, so First and Count are enough to
        // find them.
        group.First = static_cast<std::uint32_t>(_GroupMembers.size());
        group.Count = run.End - run.Begin;
        for (std::uint32_t k = run.Begin; k < run.End; ++k) {
            const std::uint32_t index = _GroupScratch[k].second;
            _GroupMembers.push_back(_MeshRenderers[index]);
            _RendererGroup[index] = static_cast<int>(_Groups.size() - 1);
        }
        RefreshGroupBounds(group);
    }
    _GroupSeen.assign(_Groups.size(), 0);
}

bool RenderSystem::Invertible(const glm::mat4& matrix) {
    // Only the 3x3 part matters, as moving the root cannot make the matrix singular. A scale of 0
    // on one axis gives 0 and is refused, a uniform scale of 0.001 gives 1e-9 and passes, and NaN
    // or infinity fails the finite test.
    const float determinant = glm::determinant(glm::mat3(matrix));
    return std::isfinite(determinant) && std::abs(determinant) >= 1e-12f;
}

void RenderSystem::RefreshGroupBounds(CullGroup& group) const {
    const glm::mat4& rootToWorld = group.Root->LocalToWorldMatrix();
    // Boxes cannot be taken back through a matrix without an inverse, so the group is marked open:
    // SeeGroups then lets it through and its members are tested one by one.
    group.Open = !Invertible(rootToWorld);
    group.Local = engine::Bounds{};
    if (group.Open) return;
    // The members' world boxes (cached by pose) taken back into the root's space: a little
    // looser than their meshes' own boxes would be, and cheaper.
    Bounds world;
    for (std::uint32_t k = group.First; k < group.First + group.Count; ++k) {
        const MeshRenderer* renderer = _GroupMembers[k];
        if (!renderer->IsActiveAndEnabled()) continue;
        world.Encapsulate(renderer->Bounds());
    }
    SetGroupBounds(group, world.Transformed(glm::inverse(rootToWorld)));
}

// Sorts the groups into missed, seen and to be collected for one volume. With `view` false, for
// the shadow, nothing is collected, as that pass does not gather boxes.
void RenderSystem::SeeGroups(const Frustum& frustum, bool view) {
    for (std::size_t g = 0; g < _Groups.size(); ++g) {
        CullGroup& group = _Groups[g];
        if (!group.Open && !frustum.Intersects(group.World)) {
            _GroupSeen[g] = GroupMissed;
        } else if (!view || group.SeenFrame == _Frame) {
            _GroupSeen[g] = GroupSeen;
        } else {
            // The first view this frame that meets the group gathers its members' boxes.
            _GroupSeen[g] = GroupCollect;
            // Stamped at once, so later cameras get GroupSeen and the box is gathered by one view:
            // if camera 1 misses the group, camera 2 collects and camera 3 only tests.
            group.SeenFrame = _Frame;
        }
    }
}

void RenderSystem::KeepSeenGroupBounds() {
    for (CullGroup& group : _Groups) {
        if (group.SeenFrame != _Frame || group.Open) continue;
        // Every member was looked at this frame: their boxes make the group's anew.
        const glm::mat4& rootToWorld = group.Root->LocalToWorldMatrix();
        // Checked again because the box is about to be taken back into the root's space; a group
        // that turns open keeps its old box unused.
        group.Open = !Invertible(rootToWorld);
        if (!group.Open) SetGroupBounds(group, group.Seen.Transformed(glm::inverse(rootToWorld)));
    }
}

void RenderSystem::SetGroupBounds(CullGroup& group, const Bounds& local) {
    // A box of 4 x 1.5 x 2 is expanded by 0.5 + 0.1 * 4 = 0.9. The margin is in the root's units,
    // so a scaled root scales it too.
    const Vector3 size = local.Size();
    group.Local = local;
    group.Local.Expand(GroupMargin + GroupMarginShare * std::max({size.x, size.y, size.z}));
}

void RenderSystem::PickLights(ViewRecord& record, const Frustum& frustum) {
    record.Sun = -1;
    record.SunLight = nullptr;
    const Light* sun = nullptr;
    // Scratch for one view, filled with the local lights whose range reaches into the frustum; the
    // directional light is not tested against it.
    _LightCandidates.clear();
    const Vector3 eye = record.View.CameraPosition;
    for (const Light* light : _Lights) {
        if (light->Intensity <= 0 || !light->IsActiveAndEnabled()) continue;
        const Transform& transform = light->GetTransform();
        if (light->Type == LightType::Directional) {
            // The brightest wins; the first enabled among equals.
            if (sun == nullptr || light->Intensity > sun->Intensity) sun = light;
            continue;
        }
        const Vector3 position = transform.Position();
        const float range = std::max(light->Range, 0.f);
        if (range <= 0 || !frustum.Intersects(position, range)) continue;
        LightData data;
        data.Type = light->Type;
        data.Position = position;
        data.Direction = transform.Forward();
        data.Color = RgbTimes(light->Color, light->Intensity);
        data.Range = range;
        // SpotAngle is the full cone. At 60 degrees the outer half angle is 30 (cosine 0.866) and
        // the inner 24 (0.914). The clamp to 179 keeps both cosines above 0.
        const float half = std::clamp(light->SpotAngle, 0.1f, 179.f) * 0.5f * math::Deg2Rad;
        data.SpotCosOuter = std::cos(half);
        data.SpotCosInner = std::cos(half * 0.8f);
        // The distance to the edge of the light's reach, 0 inside it. Seen from 25 m, a range of
        // 10 gives 15 and a range of 30 gives 0, so a large far light can outrank a small near
        // one.
        _LightCandidates.push_back({std::max(glm::distance(eye, position) - range, 0.f), data});
    }
    if (sun != nullptr) {
        LightData data;
        data.Type = LightType::Directional;
        data.Direction = sun->GetTransform().Forward();
        data.Color = RgbTimes(sun->Color, sun->Intensity);
        // Stored before LightsBegin is taken, so the sun is outside the range of local lights and
        // uses up no mask bit. An index is kept because the list still grows.
        record.Sun = static_cast<int>(_LightData.size());
        record.SunLight = sun;
        _LightData.push_back(data);
    }
    const auto keep = std::min<std::size_t>(_LightCandidates.size(), MaxLocalLights);
    // Orders only the `keep` nearest at the front; those beyond MaxLocalLights are dropped for
    // this view.
    std::partial_sort(_LightCandidates.begin(), _LightCandidates.begin() + static_cast<std::ptrdiff_t>(keep),
                      _LightCandidates.end(),
                      [](const LightCandidate& a, const LightCandidate& b) { return a.Distance < b.Distance; });
    record.LightsBegin = static_cast<std::uint32_t>(_LightData.size());
    for (std::size_t i = 0; i < keep; ++i) _LightData.push_back(_LightCandidates[i].Data);
    record.LightsEnd = static_cast<std::uint32_t>(_LightData.size());
    // Runs parallel to _LightData, so one index serves both. The pieces are worked out once per
    // view here and then read for each renderer.
    _LightPieces.resize(_LightData.size());
    for (std::uint32_t i = record.LightsBegin; i < record.LightsEnd; ++i) {
        _LightPieces[i] = LightReach::Of(_LightData[i]);
    }
    _Stats.Lights += static_cast<int>(keep);
}

std::uint32_t RenderSystem::LightMaskOf(const ViewRecord& record, const Bounds& bounds) const {
    static_assert(MaxLocalLights <= 32, "one mask bit per light");
    std::uint32_t mask = 0;
    for (std::uint32_t i = record.LightsBegin; i < record.LightsEnd; ++i) {
        const LightData& light = _LightData[i];
        // Squared distance from the light to the nearest point of the box.
        const Vector3 nearest = glm::clamp(light.Position, bounds.Min, bounds.Max);
        const Vector3 offset = light.Position - nearest;
        // Both sides are squared, which saves a root per light and box.
        if (glm::dot(offset, offset) > light.Range * light.Range) continue;
        // A spot reaches only what its cone does: a car body behind its own head lamp is not lit.
        const LightPieces& pieces = _LightPieces[i];
        // A light of one piece needs no more than the range test above; one split into several
        // must also touch one of its boxes.
        bool touches = pieces.Count == 1;
        for (int k = 0; k < pieces.Count && !touches; ++k) {
            const Bounds& box = pieces.Boxes[k];
            touches = glm::all(glm::lessThanEqual(box.Min, bounds.Max)) &&
                      glm::all(glm::lessThanEqual(bounds.Min, box.Max));
        }
        // Bits count from the view's first local light: with LightsBegin at 5, light 7 sets bit 2.
        if (touches) mask |= 1u << (i - record.LightsBegin);
    }
    return mask;
}

void RenderSystem::GatherShadowCasters(ViewRecord& record, const Camera& camera, const LightData& sun) {
    // A sphere around the near part of the view (up to the quality's shadow distance) keeps the
    // shadow box the same size however the camera turns, so shadows do not swim.
    const QualityLevel& quality = QualitySettings::Current();
    const float nearDistance = camera.SafeNear();
    const float farDistance = std::clamp(quality.ShadowDistance, nearDistance + 1.f, camera.SafeFar());
    const float tanY = std::tan(std::clamp(camera.FieldOfView, 1e-2f, 179.f) * math::Deg2Rad * 0.5f);
    const float tanX = tanY * static_cast<float>(record.View.Viewport.z) / static_cast<float>(record.View.Viewport.w);
    const float middle = (nearDistance + farDistance) * 0.5f;
    const Vector3 farCorner(tanX * farDistance, tanY * farDistance, farDistance);
    // The far corner is the farthest point of that part of the view. With a field of view of 60
    // degrees, 16:9, and 0.3 to 60 m, the middle is at 30.15, the corner at (61.6, 34.6, 60), and
    // the radius about 76.7 m.
    const float radius = glm::length(farCorner - Vector3(0, 0, middle));
    const Transform& eye = camera.GetTransform();
    const Vector3 eyePosition = eye.Position();
    const Vector3 center = eyePosition + eye.Forward() * middle;

    const Vector3 direction = glm::normalize(sun.Direction);
    // With a sun almost straight above or below, the usual up vector would be nearly parallel to
    // the direction and the look-at matrix would break down.
    const Vector3 up = std::abs(direction.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    // Looks from the origin, so the matrix only rotates. The texel grid therefore stays fixed in
    // the world while the sun's direction does, which the snapping below relies on.
    glm::mat4 lightView = glm::lookAtLH(Vector3(0.f), direction, up);
    // Snap the centre to whole shadow-map texels so that moving the camera does not shimmer.
    record.Shadow.Resolution = quality.ShadowResolution;
    record.Shadow.Filter = quality.ShadowFilter;
    const float texel = 2.f * radius / static_cast<float>(quality.ShadowResolution);
    Vector3 lightCenter = Vector3(lightView * glm::vec4(center, 1.f));
    // With a texel of 0.15 m, 10.07 becomes 67 * 0.15 = 10.05. Only x and y lie in the plane of
    // the map, so the depth is left as it is.
    lightCenter.x = std::floor(lightCenter.x / texel) * texel;
    lightCenter.y = std::floor(lightCenter.y / texel) * texel;
    const glm::mat4 projection =
        glm::orthoLH_NO(lightCenter.x - radius, lightCenter.x + radius, lightCenter.y - radius, lightCenter.y + radius,
                        lightCenter.z - radius - ShadowCasterReach, lightCenter.z + radius);
    record.Shadow.LightViewProjection = projection * lightView;
    record.HasShadow = true;
    // Covers more than the camera sees, so objects outside the view can still cast into it; hence
    // a second pass over the groups and renderers.
    const Frustum volume(record.Shadow.LightViewProjection);
    SeeGroups(volume, false);
    for (std::size_t index = 0; index < _MeshRenderers.size(); ++index) {
        if (const int group = GroupOf(index); group >= 0 && _GroupSeen[static_cast<std::size_t>(group)] == GroupMissed) {
            continue;
        }
        MeshRenderer* renderer = _MeshRenderers[index];
        // The camera's CullingMask is not asked here, so a masked object still casts its shadow.
        // Nor is _VisibleFrame set: casting alone does not make a renderer count as visible.
        if (!renderer->CastShadows || !renderer->IsActiveAndEnabled()) continue;
        const Mesh* mesh = renderer->CurrentMesh();
        if (mesh == nullptr || mesh->Triangles.empty()) continue;
        const Bounds bounds = renderer->Bounds();
        if (!volume.Intersects(bounds)) continue;
        // A small part's shadow is as small as it is: far from the eye it is not cast.
        if (LevelOfDetail::TooSmall(glm::length(bounds.Extents()),
                                    LevelOfDetail::PixelsPerMetre(record.View.Projection, record.View.Viewport.w,
                                                                  glm::distance(eyePosition, bounds.Center())),
                                    SmallCasterPixels)) {
            continue;
        }
        const glm::mat4* world = &renderer->GetTransform().LocalToWorldMatrix();
        // The map cannot show what is finer than its texels: the coarsest level within half one.
        const int level =
            !mesh->LevelsApply() || !LevelsOfDetail ? 0 : LevelOfDetail::Pick(*mesh, LevelOfDetail::MaxScale(*world) / texel, 0.5f);
        // At least one slot, so a mesh without a material list casts with DefaultMaterial, just as
        // BuildView draws it.
        const std::size_t slots = std::max<std::size_t>(renderer->SharedMaterials.size(), 1);
        for (std::size_t slot = 0; slot < slots; ++slot) {
            const Material* material =
                renderer->SharedMaterials.empty() ? &DefaultMaterial : renderer->SharedMaterials[slot].Get();
            // Transparent materials cast no shadow.
            if (material == nullptr || material->Transparent) continue;
            const SubMesh range = mesh->GetSubMesh(static_cast<int>(slot), level);
            if (range.Count == 0) continue;
            _Stats.ShadowTriangles += static_cast<int>(range.Count / 3);
            // The distance stays 0, as casters are not sorted and keep the order of
            // _MeshRenderers.
            _Casters.push_back({mesh, range, material, nullptr, world, 0.f, false});
        }
    }
    record.CastersEnd = static_cast<std::uint32_t>(_Casters.size());
}

} // namespace engine
