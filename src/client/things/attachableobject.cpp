/*
 * Keeps the effects, particle effects and widgets attached to one map object and runs the steps of
 * each attach and detach in order. Effects sit in a list in the object itself; particles and
 * widgets live in a Data block made on first use. Whether an effect is let go by a caller, its
 * timer or the end of its drawing, it passes through detachEffectInternal, which undoes the hidden
 * count of attachEffect. Widgets are also registered with the map, so the widget list and the
 * map's record must change together. Drawing only reads the lists and posts the detach of a
 * finished effect to the dispatcher.
 */
#include "attachableobject.h"

#include "attachedeffect.h"
#include "thingsworld.h"

#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/particles/particleeffect.h>
#include <framework/graphics/particles/particleeffecttype.h>
#include <framework/graphics/particles/particlemanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <algorithm>
#include <utility>

namespace {

// The getters return references, so an object without a Data block needs a lasting empty list to
// refer to.
const std::vector<ParticleEffectPtr> kNoParticleEffects;
const std::vector<UIWidgetPtr> kNoWidgets;

}

AttachableObject::~AttachableObject()
{
    // The Lua callbacks must stay off here and in clearAttachedWidgets: their owner argument comes
    // from shared_from_this, which throws once the last shared pointer is gone.
    clearAttachedEffects(true);
    if (!m_data)
        return;
    m_data->attachedParticleEffects.clear();
    clearAttachedWidgets(false);
}

void AttachableObject::copyAttachments(const AttachableObject& source)
{
    m_attachedEffects = source.m_attachedEffects;
    if (!source.m_data)
        return;
    // Meant for a fresh clone, as the new block takes the place of whatever Data this object had.
    m_data = std::make_unique<Data>();
    m_data->attachedParticleEffects = source.m_data->attachedParticleEffects;
}

AttachableObject::Data& AttachableObject::data()
{
    // Code that only reads or removes tests m_data instead of calling this, so a lookup does not
    // allocate the block.
    if (!m_data)
        m_data = std::make_unique<Data>();
    return *m_data;
}

const AttachedEffectList& AttachableObject::getAttachedEffects() const
{
    return m_attachedEffects;
}

void AttachableObject::attachEffect(const AttachedEffectPtr& effect)
{
    if (!effect)
        return;
    // Taken before anything changes: if no shared pointer owns the object, this throws and leaves
    // the count and the list as they were.
    const AttachableObjectPtr owner = self();
    onEffectAttaching(effect);
    if (effect->isHidingOwner())
        ++m_ownerHiddenCount;
    // The event holds owner and effect alive until it runs. If the effect was detached earlier and
    // is no longer listed, detachEffect finds nothing and returns false.
    if (effect->getDuration() > 0)
        g_dispatcher.scheduleEvent([owner, effect] { owner->detachEffect(effect); }, effect->getDuration());
    m_attachedEffects.push_back(effect);
    g_dispatcher.addEventEx("Event", [owner, effect] {
        owner->onEffectAttached(effect);
        effect->callLuaField("onAttach", owner->ownerAsLuaObject());
    });
}

void AttachableObject::detachEffectInternal(const AttachedEffectPtr& effect, bool callLuaEvent)
{
    // The count follows the flag at attach and at detach; a flag set after
    // the attach must not wrap it.
    if (effect->isHidingOwner() && m_ownerHiddenCount > 0)
        --m_ownerHiddenCount;
    // The list is left to the caller: detachEffect erases the entry after this call, while the
    // clearing methods take their entries out before it.
    onEffectDetached(effect);
    if (callLuaEvent)
        effect->callLuaField("onDetach", ownerAsLuaObject());
}

bool AttachableObject::eraseEffect(const AttachedEffectPtr& effect)
{
    auto& effects = m_attachedEffects;
    const auto found = std::find(effects.begin(), effects.end(), effect);
    if (found == effects.end())
        return false;
    // Removes one entry only, so an effect attached twice needs two detaches.
    effects.erase(found);
    return true;
}

bool AttachableObject::detachEffect(const AttachedEffectPtr& effect)
{
    if (!effect)
        return false;
    const auto& effects = m_attachedEffects;
    if (std::find(effects.begin(), effects.end(), effect) == effects.end())
        return false;
    // The callbacks may change the list: the entry is looked up again after them.
    const AttachedEffectPtr keep = effect;
    // The effect is still listed while "onDetach" runs, so a handler that reads the attached
    // effects sees it. The copy in keep matters because the argument may refer to the very list
    // entry that is erased next.
    detachEffectInternal(keep, true);
    eraseEffect(keep);
    return true;
}

bool AttachableObject::detachEffectById(uint16_t id)
{
    const AttachedEffectPtr effect = getAttachedEffectById(id);
    return effect && detachEffect(effect);
}

AttachedEffectPtr AttachableObject::getAttachedEffectById(uint16_t id) const
{
    for (const AttachedEffectPtr& effect : getAttachedEffects()) {
        if (effect->getId() == id)
            return effect;
    }
    return nullptr;
}

void AttachableObject::clearAttachedEffects(bool ignoreLuaEvent)
{
    // Effects attached by the callbacks stay.
    const AttachedEffectList effects = std::exchange(m_attachedEffects, {});
    // The list was emptied first, so a handler that calls detachEffect for one of these effects
    // gets false and none is let go twice.
    for (const AttachedEffectPtr& effect : effects)
        detachEffectInternal(effect, !ignoreLuaEvent);
}

void AttachableObject::clearTemporaryAttachedEffects()
{
    AttachedEffectList temporary;
    auto& effects = m_attachedEffects;
    // With permanent P and temporary T, the list P1 T1 P2 T2 becomes P1 P2 T1 T2, and the tail is
    // cut off. It is copied out and erased before the callbacks run, because a handler that
    // changes the list would invalidate the iterators.
    const auto firstTemporary =
        std::stable_partition(effects.begin(), effects.end(), [](const AttachedEffectPtr& effect) { return effect->isPermanent(); });
    temporary.assign(firstTemporary, effects.end());
    effects.erase(firstTemporary, effects.end());
    for (const AttachedEffectPtr& effect : temporary)
        detachEffectInternal(effect, true);
}

void AttachableObject::postDetach(const AttachedEffectPtr& effect)
{
    // An effect may be drawn again before the event runs and so be posted more than once; a later
    // event finds it gone and does nothing.
    g_dispatcher.addEventEx("Event", [owner = self(), effect] { owner->detachEffect(effect); });
}

void AttachableObject::attachParticleEffect(const std::string& name)
{
    // When no effect is created for the name, nothing is added and no Data block is made.
    if (ParticleEffectPtr effect = g_particles.createEffect(name))
        data().attachedParticleEffects.push_back(std::move(effect));
}

bool AttachableObject::detachParticleEffectByName(const std::string& name)
{
    if (!m_data)
        return false;
    auto& effects = m_data->attachedParticleEffects;
    const auto found = std::find_if(effects.begin(), effects.end(), [&name](const ParticleEffectPtr& effect) {
        // An effect without a type has no name to compare and is passed over.
        return effect->getEffectType() && effect->getEffectType()->getName() == name;
    });
    if (found == effects.end())
        return false;
    effects.erase(found);
    return true;
}

void AttachableObject::clearAttachedParticlesEffect()
{
    if (m_data)
        m_data->attachedParticleEffects.clear();
}

const std::vector<ParticleEffectPtr>& AttachableObject::getAttachedParticleEffects() const
{
    return m_data ? m_data->attachedParticleEffects : kNoParticleEffects;
}

const std::vector<UIWidgetPtr>& AttachableObject::getAttachedWidgets() const
{
    return m_data ? m_data->attachedWidgets : kNoWidgets;
}

void AttachableObject::attachWidget(const UIWidgetPtr& widget)
{
    if (!widget)
        return;
    const auto& widgets = getAttachedWidgets();
    if (std::find(widgets.begin(), widgets.end(), widget) != widgets.end())
        return;
    ThingsWorld& world = thingsWorld();
    // The test above covers this object's own widgets, which are ignored silently; this one
    // catches a widget held by another owner, so that a widget has one owner at most.
    if (world.isWidgetAttached(widget)) {
        g_logger.error("Failed to attach widget {}, this widget is already attached to map.", widget->getId());
        return;
    }
    const AttachableObjectPtr owner = self();
    widget->setDraggable(false);
    widget->setParent(world.getAttachedWidgetsParent());
    data().attachedWidgets.push_back(widget);
    world.addAttachedWidget(widget, owner);
    widget->callLuaField("onAttached", ownerAsLuaObject());
    // Weak both ways: the owner drops the callback whenever it lets the
    // widget go, and the widget runs it only while it is alive.
    widget->addOnDestroyCallback(std::string(kWidgetDestroyCallback),
        [weakOwner = std::weak_ptr<AttachableObject>(owner), weakWidget = std::weak_ptr<UIWidget>(widget)] {
            const AttachableObjectPtr attachedTo = weakOwner.lock();
            const UIWidgetPtr destroyed = weakWidget.lock();
            if (attachedTo && destroyed)
                attachedTo->detachWidget(destroyed);
        });
}

bool AttachableObject::detachWidget(const UIWidgetPtr& widget)
{
    if (!widget || !m_data)
        return false;
    auto& widgets = m_data->attachedWidgets;
    if (std::find(widgets.begin(), widgets.end(), widget) == widgets.end())
        return false;
    // The argument may refer to the entry in the list, so a copy keeps the widget alive past the
    // erase.
    const UIWidgetPtr keep = widget;
    // A destroyed widget is running this very callback, and forgets all of
    // them once they have run.
    if (!keep->isDestroyed())
        keep->removeOnDestroyCallback(std::string(kWidgetDestroyCallback));
    keep->callLuaField("onDetached", ownerAsLuaObject());
    thingsWorld().removeAttachedWidget(keep);
    // Searched again because an "onDetached" handler may have changed the list and made the
    // earlier position invalid.
    if (const auto found = std::find(widgets.begin(), widgets.end(), keep); found != widgets.end())
        widgets.erase(found);
    return true;
}

bool AttachableObject::detachWidgetById(const std::string& id)
{
    if (!m_data)
        return false;
    auto& widgets = m_data->attachedWidgets;
    const auto found = std::find_if(widgets.begin(), widgets.end(), [&id](const UIWidgetPtr& widget) { return widget->getId() == id; });
    if (found == widgets.end())
        return false;
    // Copied before the erase, which drops the list's own hold on the widget. Unlike in
    // detachWidget, the entry is already gone when "onDetached" runs.
    const UIWidgetPtr widget = *found;
    widgets.erase(found);
    // "onDetached" before the map destroys the widget: a destroyed widget
    // has let its script fields go, so the handler would never run after.
    widget->removeOnDestroyCallback(std::string(kWidgetDestroyCallback));
    widget->callLuaField("onDetached", ownerAsLuaObject());
    thingsWorld().removeAttachedWidget(widget);
    return true;
}

UIWidgetPtr AttachableObject::getAttachedWidgetById(const std::string& id) const
{
    for (const UIWidgetPtr& widget : getAttachedWidgets()) {
        if (widget->getId() == id)
            return widget;
    }
    return nullptr;
}

void AttachableObject::clearAttachedWidgets(bool callEvent)
{
    if (!m_data)
        return;
    // Taking the whole list first lets handlers attach or detach widgets without disturbing the
    // loop; widgets they attach stay.
    const std::vector<UIWidgetPtr> widgets = std::exchange(m_data->attachedWidgets, {});
    // As in detachWidgetById, "onDetached" comes while the widget still
    // has its script fields.
    for (const UIWidgetPtr& widget : widgets) {
        // Must come before the map destroys the widget, or the destruction would call back into
        // detachWidget.
        widget->removeOnDestroyCallback(std::string(kWidgetDestroyCallback));
        if (callEvent)
            widget->callLuaField("onDetached", ownerAsLuaObject());
        thingsWorld().removeAttachedWidget(widget);
    }
}

void AttachableObject::drawAttachedEffect(
    const Point& dest, const Point& ownerDest, LightView* lightView, bool onTopPass, std::optional<uint8_t> opacityPercent)
{
    // Drawing changes no list: a finished effect is let go by a posted event.
    // The effects are read from memory together, not one after the other.
    for (const AttachedEffectPtr& effect : m_attachedEffects)
        effect->prefetchForDraw();
    for (const AttachedEffectPtr& effect : m_attachedEffects) {
        const Point& at = effect->isFollowingOwner() ? ownerDest : dest;
        // A given opacity replaces the effect's own: 50 over an effect set to 80 passes 50, not
        // 40. A true result means the effect has finished.
        if (effect->draw(at, onTopPass, lightView, true, opacityPercent.value_or(effect->getOpacityPercent())))
            postDetach(effect);
    }
}

void AttachableObject::drawAttachedLightEffect(const Point& dest, LightView* lightView)
{
    if (!lightView)
        return;
    // Every effect gets the same dest here, also those that follow the owner when drawn.
    for (const AttachedEffectPtr& effect : m_attachedEffects)
        effect->drawLight(dest, lightView);
}

void AttachableObject::drawAttachedParticlesEffect(const Point& dest)
{
    if (!m_data || m_data->attachedParticleEffects.empty())
        return;
    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (!pool)
        return;
    // The particles are drawn relative to dest through the matrix; without the matching pop, later
    // draws in this pool would be shifted too.
    pool->pushTransformMatrix();
    pool->translate(static_cast<float>(dest.x), static_cast<float>(dest.y));
    for (const ParticleEffectPtr& effect : m_data->attachedParticleEffects)
        effect->draw();
    pool->popTransformMatrix();
}
