#pragma once

#include <task/task_DecoratedTask.h>

namespace task
{
/** Runs the wrapped task synchronously inside its own run, relaying its
    changes at once, and turns its result into finished or cancelled. Stop
    requests reach the wrapped task. */
class SerialTask : public DecoratedTask
{
public:
    explicit SerialTask (Task* taskToWrap);
    ~SerialTask() override;

    /** Announces finished or cancelled; answers the wrapped task's result. */
    bool run() override;
    void cancel() override;
    bool announcesEnd() const override;

protected:
    void stopRequestedHook (bool keep) override;
};
}
