#include "entity/components/ModelParameterRows.h"

#include "data/tables/DataRow.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/ModelComponent.h"
#include "gameplay/ModelParameterFadePool.h"

namespace model_parameter_rows {

// The row's text of the part it changes (its offset in column 1).
constexpr uint32_t kNameOffsetAt = 4;

// A fade a row may run: its kind and the float column of its target value.
struct FadeColumn {
    uint32_t kind;
    uint32_t column;
};
constexpr FadeColumn kFadeColumns[] = {{10, 2}, {11, 3}, {12, 4}, {13, 5}, {3, 10}, {4, 6},
                                       {5, 7},  {0, 13}, {1, 14}, {2, 15}, {7, 16}};

float FloatColumn(const DataRow& row, uint32_t column)
{
    const auto* data = static_cast<const float*>(row.GetData());
    return data != nullptr ? data[column] : -1.0f;
}

}  // namespace model_parameter_rows

namespace mpr = model_parameter_rows;

void ApplyModelParameterRow(uint32_t entityId, const DataRow& row, const DataTable& table, float blendTime,
                            ModelParameterFadePool* pool)
{
    Entity* entity = entityId != 0 && g_entityManager != nullptr ? g_entityManager->FindEntity(entityId) : nullptr;
    ModelComponent* model = entity != nullptr ? entity->Get<ModelComponent>() : nullptr;
    if (model == nullptr) {
        return;
    }
    if (blendTime > 0.0f && pool != nullptr) {
        const char* name = row.GetText(mpr::kNameOffsetAt, table);
        for (const mpr::FadeColumn& fade : mpr::kFadeColumns) {
            if (mpr::FloatColumn(row, fade.column) >= 0.0f) {
                (void)pool->Start(name, fade.kind, nullptr, 0.0f, blendTime);
            }
        }
    }
    model->ApplyParameterRow(row, table);
}
