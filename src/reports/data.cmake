# Rows and computations of the reports: the neutral report table and the report queries' plain code.
set(_reports_data_deps core db goods_data movements_data)
if(TARGET calc_data)
  list(APPEND _reports_data_deps calc_data)
endif()
equip_data(reports DEPS ${_reports_data_deps} Qt6::Core)
