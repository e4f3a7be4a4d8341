#pragma once

#include "declarations.h"

#include <framework/core/point.h>
#include <framework/graphics/particles/declarations.h>
#include <framework/lua/luaobject.h>
#include <framework/ui/declarations.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LightView;

// The base of every map object that carries decorations (things and tiles):
// attached effects, running particle effects, and widgets that float over
// the object on the game map. It attaches and detaches them in a fixed order
// of steps, tells the owning class through three hooks, raises "onAttach"
// and "onDetach" on effects and "onAttached" and "onDetached" on widgets
// (each with the owner), detaches effects whose duration or loop count has
// run out, and draws what is attached at the points its owner gives.
//
// An effect's "onAttach" never runs inside attachEffect: it comes from an
// event on a later poll, after the owner's onEffectAttached hook.
//
// Threads: everything runs on the logic thread but the draw operations,
// which run on the threads that record the draw pools and post what they
// change (a finished effect's detach) to the logic thread. Operations that
// reach the owner as a shared object fail with std::bad_weak_ptr when no
// shared pointer owns it.
class AttachableObject : public LuaObject
{
public:
    static constexpr std::string_view kWidgetDestroyCallback = "attached-widget-destroy";

    AttachableObject() = default;
    AttachableObject(const AttachableObject&) = delete;
    AttachableObject& operator=(const AttachableObject&) = delete;
    // Lets everything go quietly: the owner hooks of the derived classes are
    // gone by then, no Lua callback runs, and widgets are destroyed.
    ~AttachableObject() override;

    // The owner argument of the Lua callbacks.
    virtual LuaObjectPtr ownerAsLuaObject() { return shared_from_this(); }
    virtual bool isTile() const { return false; }
    virtual bool isThing() const { return false; }

    const AttachedEffectList& getAttachedEffects() const;
    // Null is ignored. With a duration the effect is detached that many
    // milliseconds later.
    void attachEffect(const AttachedEffectPtr& effect);
    bool detachEffect(const AttachedEffectPtr& effect);
    // The first effect of that id only.
    bool detachEffectById(uint16_t id);
    AttachedEffectPtr getAttachedEffectById(uint16_t id) const;
    void clearAttachedEffects(bool ignoreLuaEvent = false);
    // Detaches every effect but the permanent ones, which keep their order.
    void clearTemporaryAttachedEffects();
    // While above 0 the owner does not draw its own sprite.
    uint8_t getOwnerHiddenCount() const { return m_ownerHiddenCount; }

    void attachParticleEffect(const std::string& name);
    bool detachParticleEffectByName(const std::string& name);
    void clearAttachedParticlesEffect();
    const std::vector<ParticleEffectPtr>& getAttachedParticleEffects() const;

    const std::vector<UIWidgetPtr>& getAttachedWidgets() const;
    void attachWidget(const UIWidgetPtr& widget);
    bool detachWidget(const UIWidgetPtr& widget);
    bool detachWidgetById(const std::string& id);
    UIWidgetPtr getAttachedWidgetById(const std::string& id) const;
    // Lets every widget go (the map destroys them), "onDetached" only with
    // callEvent.
    void clearAttachedWidgets(bool callEvent = true);

    // Owners draw the effects twice a frame, with onTopPass false before
    // their own sprite and true after it. ownerDest is where the owner drew
    // itself after its own displacement (followed by follow-owner effects).
    // With an opacity percent each effect is drawn at it in the place of its
    // own (a creature's spell transparency).
    void drawAttachedEffect(
        const Point& dest, const Point& ownerDest, LightView* lightView, bool onTopPass, std::optional<uint8_t> opacityPercent = {});
    void drawAttachedLightEffect(const Point& dest, LightView* lightView);
    void drawAttachedParticlesEffect(const Point& dest);

protected:
    // A clone's lists: copies of the source's effect and particle lists,
    // holding the same objects. Widgets stay with the source: the map holds
    // a widget for one owner only, and a clone letting it go would destroy
    // the source's widget.
    void copyAttachments(const AttachableObject& source);

    virtual void onEffectAttaching(const AttachedEffectPtr& effect) { (void)effect; }
    virtual void onEffectAttached(const AttachedEffectPtr& effect) { (void)effect; }
    virtual void onEffectDetached(const AttachedEffectPtr& effect) { (void)effect; }

private:
    // The lists that most objects never have.
    struct Data
    {
        std::vector<ParticleEffectPtr> attachedParticleEffects;
        std::vector<UIWidgetPtr> attachedWidgets;
    };

    Data& data();
    AttachableObjectPtr self() { return static_self_cast<AttachableObject>(); }
    void detachEffectInternal(const AttachedEffectPtr& effect, bool callLuaEvent);
    // Removes the first entry that is the effect; false when none is.
    bool eraseEffect(const AttachedEffectPtr& effect);
    void postDetach(const AttachedEffectPtr& effect);

    // In the object itself: the map draws the effects of every object it
    // shows, each frame.
    AttachedEffectList m_attachedEffects;
    std::unique_ptr<Data> m_data;
    uint8_t m_ownerHiddenCount = 0;
};
