# Rows, repositories and rules of the goods master.
equip_data(goods DEPS core db Qt6::Core)
