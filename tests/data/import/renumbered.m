function mpc = renumbered
% renumbered - bus numbers out of order, an isolated bus, two generators at
% one bus, parallel branches and branches left out
mpc.version = '2';
mpc.baseMVA = 100;
mpc.bus = [
	101	2	10	5	0	0	1	1	0	0	1	1.1	0.9;
	7	4	0	0	0	0	1	1	0	0	1	1.1	0.9;
	205	3	0	0	0	0	1	1.03	-2	0	1	1.1	0.9;
	3	1	60	25	0	0	1	1	0	0	1	1.1	0.9;
];
mpc.gen = [
	205	0	0	Inf	-Inf	1.03	100	1	0	0;
	101	30	0	Inf	-Inf	1.01	100	1	0	0;
	101	15	0	Inf	-Inf	1.02	100	1	0	0;
	7	5	0	Inf	-Inf	1	100	1	0	0;
];
mpc.branch = [
	205	101	0.01	0.1	0.02	0	0	0	0	0	1;
	101	3	0.02	0.2	0.04	0	0	0	0	0	1;
	7	3	0.02	0.2	0.04	0	0	0	0	0	1;
	3	205	0.03	0.3	0	0	0	0	0	0	0;
	101	3	0.04	0.4	0.06	0	0	0	0	0	1;
];
