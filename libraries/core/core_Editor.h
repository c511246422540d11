#pragma once

// Model-binding bases of components that show or edit one counted model
// object and listen to it.

#include <core/core_RefCounted.h>

#include <type_traits>

namespace core
{
/** The empty base (for a viewer or editor without a component base or
    without a listener interface). */
struct Empty
{
};

namespace detail
{
    template <class Tag>
    struct NoListener
    {
    };

    template <class Listener, class Tag>
    using ListenerBase = std::conditional_t<std::is_same_v<Listener, Empty>, NoListener<Tag>, Listener>;
} // namespace detail

/** A Base that shows one Model and listens to it through ListenerInterface. */
template <class Model, class ListenerInterface, class Base>
class Viewer : public Base, public detail::ListenerBase<ListenerInterface, Viewer<Model, ListenerInterface, Base>>
{
public:
    using Base::Base;
    using ModelType = Model;

    /** Shows the model (null: none); false when it cannot be shown. */
    virtual bool setModel (Ref<Model> model) = 0;

    /** Shows no model. */
    virtual void clearModel() { setModel (Ref<Model>()); }
};

/** A Base that edits one Model and listens to it through ListenerInterface. */
template <class Model, class ListenerInterface, class Base>
class Editor : public Base, public detail::ListenerBase<ListenerInterface, Editor<Model, ListenerInterface, Base>>
{
public:
    using Base::Base;
    using ModelType = Model;

    /** Edits the model (null: none); false when it cannot be edited. */
    virtual bool setModel (Ref<Model> model) = 0;

    /** Edits no model. */
    virtual void clearModel() { setModel (Ref<Model>()); }

    /** Other spellings of the two operations above. */
    bool setEdited (Ref<Model> model) { return setModel (std::move (model)); }
    void clearEdited() { clearModel(); }
};
} // namespace core
