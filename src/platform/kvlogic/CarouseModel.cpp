/*
 * Supplies one shared device tree model of the carousel kind.
 */
#include "CarouseModel.h"

CarouseModel::CarouseModel(QObject* parent) : DeviceTreeModelBase(CarouselTree, parent) {}

CarouseModel* kvCarouseModel()
{
    static CarouseModel model;
    return &model;
}
