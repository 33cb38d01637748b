/*
 * Flattens the item tree into steps in record order and, on the same walk, adds up the largest
 * JSON and CSV output a record can give. Member handles an item's key and the loop around a table,
 * Value the object or elementary value, and Members returns to Member for each named child. Count
 * slots are assigned in the constructor, before any step is added, because loops and number steps
 * look them up.
 */
#include "copybook/decode_plan.h"

#include <algorithm>

#include "copybook/text_tables.h"

namespace copybook {

namespace {

class PlanBuilder {
public:
    PlanBuilder(const Layout& layout, FloatFormat floats, bool mixed)
        : layout_(layout), floats_(floats), mixed_(mixed) {
        plan_.layout = &layout;
        slot_of_.assign(layout.items.size(), -1);
        for (const Item& item : layout.items) {
            if (item.depending_on < 0) continue;
            // Tables that depend on the same count share one slot.
            int& slot = slot_of_[item.depending_on];
            if (slot < 0) slot = plan_.slots++;
        }
    }

    DecodePlan Build() {
        const Item& record = layout_.items[0];
        // The braces of the record's object. A group record gets no ObjectBegin step or key for
        // itself; an elementary record becomes an object with one member.
        plan_.json_bound = 2;
        if (record.elementary()) {
            first_member_ = true;
            Member(0, 1, 0);
        } else {
            first_member_ = true;
            Members(0, 1, 0);
        }
        return std::move(plan_);
    }

private:
    // The items of group `index` as members of one JSON object: those of
    // an unnamed group among them. `times` is how often they repeat in a
    // record at the most.
    void Members(int index, std::size_t times, int depth) {
        const Item& group = layout_.items[index];
        for (int child = index + 1; child < group.end; child = layout_.items[child].end) {
            const Item& item = layout_.items[child];
            if (item.filler) {
                // Other unnamed items, including an unnamed table with what is in it, add no step.
                if (item.kind == Kind::Group && !item.occurs()) Members(child, times, depth);
                continue;
            }
            Member(child, times, depth);
        }
    }

    void Member(int index, std::size_t times, int depth) {
        const Item& item = layout_.items[index];
        // Data names are letters, digits and hyphens: nothing to escape.
        std::string key = (first_member_ ? "\"" : ",\"") + item.name + "\":";
        first_member_ = false;
        // The key is written once for each time its object is, so inside a table it counts once
        // per occurrence.
        plan_.json_bound += key.size() * times;
        if (item.occurs()) {
            // The key belongs to the loop's start and the value inside gets none, since array
            // elements have no names.
            const int begin = Add(Step::LoopBegin, index, key);
            const std::size_t inner = times * static_cast<std::size_t>(item.occurs_max);
            // A table of 3 inside a table of 2 has times = 2 and inner = 6: four bytes of brackets
            // and up to six commas.
            plan_.json_bound += 2 * times + inner;  // [ ] and the commas
            plan_.depth = std::max(plan_.depth, depth + 1);
            Value(index, inner, depth + 1);
            const int end = Add(Step::LoopEnd, index, "");
            // Each end knows the other, whose index is known only after the steps between them
            // have been added.
            plan_.ops[begin].match = end;
            plan_.ops[end].match = begin;
            plan_.ops[begin].occurs_max = plan_.ops[end].occurs_max = item.occurs_max;
            if (item.depending_on >= 0) {
                plan_.ops[begin].count_slot = plan_.ops[end].count_slot = slot_of_[item.depending_on];
            }
            return;
        }
        Value(index, times, depth, std::move(key));
    }

    // An item's value: a group's object, or an elementary item's value,
    // after `key`.
    void Value(int index, std::size_t times, int depth, std::string key = "") {
        const Item& item = layout_.items[index];
        if (item.kind == Kind::Group) {
            Add(Step::ObjectBegin, index, key);
            plan_.json_bound += 2 * times;
            first_member_ = true;
            Members(index, times, depth);
            // A group with only FILLER in it leaves this true, and the next member would then lack
            // its comma.
            first_member_ = false;
            Add(Step::ObjectEnd, index, "");
            return;
        }
        const Step kind = item.kind == Kind::DoubleByte ? Step::Pairs
                          : item.kind == Kind::Text   ? (mixed_ ? Step::MixedText : Step::Text)
                                                      : Step::Number;
        const int op = Add(kind, index, key);
        // A reference into ops: adding a step while it is in use could leave it dangling.
        PlanOp& step = plan_.ops[op];
        if (item.text()) {
            // Mixed text and pairs take no more: a pair gives at most two
            // characters, of six bytes together, or twelve escaped.
            plan_.json_bound += (2 + kMostTextBytes * item.size) * times;
            // Quoted, with each character's UTF-8 and its quotes doubled.
            plan_.csv_bound += (3 + 2 * 3 * item.size) * times;
            return;
        }
        step.number = NumberFormatOf(item, floats_);
        // At least 4 bytes, the length of null, which may stand in for a short number. The extra
        // byte in the CSV bound is for the comma.
        const std::size_t bound = std::max<std::size_t>(NumberTextBound(step.number), 4);
        plan_.json_bound += bound * times;
        plan_.csv_bound += (bound + 1) * times;
        step.slot = slot_of_[index];
        if (step.slot >= 0) {
            // Narrows to the range every table on this count accepts: tables of 1 to 5 and 0 to 10
            // give 1 to 5.
            step.count_min = 0;
            step.count_max = 0x7FFFFFFF;
            for (const Item& table : layout_.items) {
                if (table.depending_on != index) continue;
                step.count_min = std::max(step.count_min, table.occurs_min);
                step.count_max = std::min(step.count_max, table.occurs_max);
            }
        }
    }

    int Add(Step kind, int index, const std::string& key) {
        const Item& item = layout_.items[index];
        PlanOp op;
        op.step = kind;
        op.item = index;
        op.offset = static_cast<std::uint32_t>(item.offset);
        op.size = static_cast<std::uint32_t>(item.size);
        op.lenient = item.in_alternative;
        // An offset taken before the key is appended; a pointer would not survive the growth of
        // `keys`.
        op.key = static_cast<std::uint32_t>(plan_.keys.size());
        op.key_length = static_cast<std::uint32_t>(key.size());
        plan_.keys += key;
        plan_.ops.push_back(op);
        return static_cast<int>(plan_.ops.size()) - 1;
    }

    const Layout& layout_;
    FloatFormat floats_;
    bool mixed_;
    DecodePlan plan_;
    std::vector<int> slot_of_;  // the slot of each DEPENDING ON count item
    bool first_member_ = true;
};

}  // namespace

// The plan keeps a pointer to `layout`, which must outlive it.
DecodePlan MakeDecodePlan(const Layout& layout, FloatFormat floats, bool mixed) {
    return PlanBuilder(layout, floats, mixed).Build();
}

}  // namespace copybook
