# Rows, repositories and rules of the organisation, partner and site masters (users among them).
equip_data(masters DEPS core db Qt6::Core)
