# Rows, repositories and rules of the stock movements.
equip_data(movements DEPS core db Qt6::Core)
